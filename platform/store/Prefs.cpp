/*
 * Keeps a map of integers in memory in step with a table in one SQLite file. Opening tries the
 * file, moves it aside when damaged, and fills the map from the table, a backup or a snapshot.
 * Reads use the map alone. Setting, deleting or wiping changes the map first and then the table,
 * and a refused change waits in a queue that the next write flushes in one transaction; a bulk
 * replace commits before it touches the map. Prepared statements belong to one connection, so
 * connecting makes them and disconnecting drops them first. A flag raised by changed values says
 * whether a backup is due.
 */
#include "platform/store/Prefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using MovedAside = SqliteFile::MovedAside;

// The table and its format number are set in one transaction, so no other process sees one without
// the other. IF NOT EXISTS lets the script pass when another process made the table just before
// this one got the write lock.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "PRAGMA user_version = 1;"
    "COMMIT;";
// The number 1 is spelled out inside the SQL text, so raising kFormatVersion has to stop the build
// until the script is changed too.
static_assert(Prefs::kFormatVersion == 1, "kCreateSchema writes the format version");

// Exactly (key TEXT primary key, value INTEGER NOT NULL); anything else is not ours.
constexpr std::array<SqliteFile::Column, 2> kColumns = {{
    {"key", "TEXT", -1, 1},
    {"value", "INTEGER", 1, 0},
}};
// The store is small: the full integrity check costs about a millisecond.
constexpr SqliteFile::Layout kLayout{"prefs", kColumns, SqliteFile::Layout::Check::Integrity};

// Completes "the store X is damaged (...) and ...".
std::string notMoved(const MovedAside& moved) {
    switch (moved.outcome) {
        case MovedAside::Outcome::NoFreeName:
            return "cannot be moved aside (" + moved.why() + ")";
        // The database file has moved but a companion has not. SQLite finds a journal by the name
        // of its database, so a new store under the old name could meet a file that belongs to the
        // old one.
        case MovedAside::Outcome::SideFileStayed:
            return "was moved aside to " + moved.target.string() + ", but its " + moved.sideFile +
                   " file cannot follow it (" + moved.why() +
                   "), so no new store starts beside that file";
        default:
            return "cannot be moved aside (" + moved.why() + "), so it is left as it is";
    }
}

// Reads the rows of a prefs table, passing each usable one to `keep`; returns SQLite's final
// code (SQLITE_DONE when every row was read).
int readRows(sqlite3* db, const std::function<void(std::string, int)>& keep, std::size_t& skipped,
             std::string& firstSkipped) {
    // SQLite column types are only a preference: a hand-edited INTEGER column can still hold text
    // or a fraction, so each row is tested before use.
    SqliteStatement rows(db, "SELECT key, value FROM prefs");
    while (rows.step() == SQLITE_ROW) {
        const bool keyOk = rows.type(0) == SQLITE_TEXT;
        const bool valueOk = rows.type(1) == SQLITE_INTEGER;
        // Read as 64 bits so that the range test sees the real number: 2147483647 is kept, while
        // 2147483648 is skipped instead of wrapping to a negative int.
        const std::int64_t value = rows.integer64(1);
        if (!keyOk || !valueOk || value < INT_MIN || value > INT_MAX) {
            // Every bad row is counted, but only the first key is kept, enough for one log line
            // however many rows are bad.
            if (skipped++ == 0) {
                firstSkipped = rows.text(0);
            }
            continue;
        }
        keep(rows.text(0), static_cast<int>(value));
    }
    // The loop also ends on an error, so the caller must compare this with SQLITE_DONE; rows
    // already passed to `keep` may then be only part of the table.
    return rows.code();
}

}  // namespace

// Works through three outcomes: a store that opens, a damaged one that is moved aside and
// replaced, and one that stays closed while the values live in memory. Error lines are collected
// along the way and logged once at the end, so the log and `error` carry the same lines in the
// same order.
std::unique_ptr<Prefs> Prefs::open(const fs::path& file, std::string* error) {
    std::unique_ptr<Prefs> prefs(new Prefs(SqliteFile::absolutePath(file)));
    const fs::path& path = prefs->file_;
    if (!path.empty()) {
        prefs->backup_.emplace(path);
    }
    std::vector<std::string> errors;
    std::string reason;
    OpenStatus status = prefs->connectPatiently(reason, errors);
    // Taken before the damage branch can turn `status` into Unavailable; otherwise a damaged file
    // that could not be moved would later be read as if it were merely locked or unwritable.
    bool readable = status == OpenStatus::Unavailable;
    if (status == OpenStatus::Damaged) {
        MovedAside moved = SqliteFile::moveAside(path);
        if (moved.outcome != MovedAside::Outcome::Moved) {
            errors.push_back("PREFS: the store " + path.string() + " is damaged (" + reason +
                             ") and " + notMoved(moved));
            // With the old file or its companion still in place no new store may be created there,
            // so the run goes on in memory.
            status = OpenStatus::Unavailable;
        } else {
            // The text is built now because the next connect attempt writes its own message into
            // `reason`.
            const std::string what =
                "damaged (" + reason + "); moved it aside to " + moved.target.string();
            // The name is free after the move, so this attempt creates a new, empty store.
            status = prefs->connectPatiently(reason, errors);
            if (status != OpenStatus::Ok) {
                errors.push_back("PREFS: the store " + path.string() + " is " + what +
                                 ", but cannot create a new store: " + reason);
            } else {
                prefs->restoreFromBackup(what, true, errors);
            }
        }
    } else if (status == OpenStatus::Ok && prefs->createdTable_) {
        // No store, or a file without its table (an empty file reads as a new database): a
        // first run, unless a backup says there was progress before.
        prefs->restoreFromBackup("missing or empty", false, errors);
    } else if (status == OpenStatus::Unavailable) {
        errors.push_back("PREFS: cannot open the store " + path.string() + ": " + reason);
    }

    if (status != OpenStatus::Ok) {
        // A damaged file is not read: its values are exactly what cannot be trusted.
        std::size_t read = readable ? prefs->readSavedCopy() : 0;
        // The count is also 0 for a damaged file that was not read, so that case reaches the
        // backup as well.
        if (read == 0 && prefs->backup_) {
            // Nothing readable where the store should be (a folder in its place, a file that
            // cannot be opened): the newest good backup gives the player their progress for
            // the run at least.
            std::vector<std::pair<std::string, int>> values;
            std::vector<std::string> problems;
            if (auto copy = prefs->backup_->newestGood(values, problems)) {
                for (const auto& [key, value] : values) {
                    // The database is closed here, so these values go into the map alone and leave
                    // the backup as the only saved copy.
                    prefs->values_[key] = value;
                }
                read = values.size();
                const std::string when = PrefsBackup::describeTime(copy->takenAt);
                errors.push_back("PREFS: read " + std::to_string(read) +
                                 " values from the backup of " + when + " (" +
                                 copy->file.filename().string() + ") for this run");
                prefs->startupNotice_ = "Your progress was restored from " + when +
                                        " for this run, but cannot be saved (details in the log)";
            }
        }
        std::string warning =
            "PREFS: settings are kept in memory for this run only; nothing will be saved";
        if (read > 0) {
            warning += " (values saved earlier were read: " + std::to_string(read) + ")";
        }
        for (const std::string& line : errors) {
            Log::error(line);
        }
        Log::warning(warning);
    } else {
        for (const std::string& line : errors) {
            Log::error(line);
        }
    }
    if (error != nullptr) {
        error->clear();
        for (const std::string& line : errors) {
            if (!error->empty()) {
                *error += '\n';
            }
            *error += line;
        }
    }
    return prefs;
}

// Ends in one of three ways: the backup is written and the player is told when it dates from, the
// store starts empty and the player is told that, or nothing is said because this is a first run.
void Prefs::restoreFromBackup(const std::string& what, bool damaged,
                              std::vector<std::string>& errors) {
    std::vector<std::pair<std::string, int>> values;
    std::vector<std::string> problems;
    std::optional<PrefsBackup::Copy> copy = backup_->newestGood(values, problems);
    // Problems met while looking through the backups are reported even when a good copy turns up.
    errors.insert(errors.end(), problems.begin(), problems.end());
    const std::string store = "PREFS: the store " + file_.string() + " is " + what;
    if (copy) {
        std::string why;
        if (writeAll(values, why)) {
            const std::string when = PrefsBackup::describeTime(copy->takenAt);
            errors.push_back(store + "; restored " + std::to_string(values.size()) +
                             " values from the backup of " + when + " (" +
                             copy->file.filename().string() + ")");
            startupNotice_ = "Your progress was restored from " + when;
            return;
        }
        errors.push_back(store + "; its backup " + copy->file.string() +
                         " cannot be written into the new store (" + why +
                         "), so it starts empty; the backup is kept");
    } else if (damaged || !problems.empty()) {
        errors.push_back(store + " and started a new empty store (no backup could be restored)");
    } else {
        return;  // a first run: no store and never a backup
    }
    startupNotice_ =
        "Your saved progress could not be restored, so the game starts fresh (details in the log)";
}

// Takes either plain integers from an import or a backup, or the queue of optional values; an int
// converts to a filled optional, so both go through applyChange(). Each step runs only while the
// code is still SQLITE_DONE, so the first failure skips the rest, the commit included.
template <class Changes>
int Prefs::writeTransaction(bool clearFirst, const Changes& changes, std::string* error) {
    // BEGIN IMMEDIATE asks for the write lock at once, so a competing writer shows up here and not
    // halfway through the changes.
    int code = begin_.run();
    if (code == SQLITE_DONE && clearFirst) {
        code = removeAll_.run();
    }
    for (const auto& [key, value] : changes) {
        if (code != SQLITE_DONE) {
            break;
        }
        code = applyChange(key, value);
    }
    if (code == SQLITE_DONE) {
        code = commit_.run();
    }
    if (code != SQLITE_DONE) {
        if (error != nullptr) {
            // Read before the rollback, which would leave its own message in its place.
            *error = SqliteFile::describe(db_.handle(), code);
        }
        // SQLite ends the transaction itself on some errors, such as a full disk, and none exists
        // when BEGIN failed. Autocommit is 0 only while one is still open, and only then is there
        // something to roll back.
        if (sqlite3_get_autocommit(db_.handle()) == 0) {
            rollback_.run();
        }
    }
    return code;
}

// The map changes only after the commit, so a failure leaves both it and the table as they were.
// With a repeated key the last value wins in both: (a, 1), (a, 2) ends as 2 in the table and in
// the map.
bool Prefs::writeAll(const std::vector<std::pair<std::string, int>>& values, std::string& error) {
    if (writeTransaction(true, values, &error) != SQLITE_DONE) {
        return false;
    }
    values_.clear();
    for (const auto& [key, value] : values) {
        values_[key] = value;
    }
    return true;
}

bool Prefs::replaceAll(const std::vector<std::pair<std::string, int>>& values, std::string& error) {
    if (!db_.isOpen()) {
        error = "the store " + file_.string() + " cannot be written (see the log)";
        return false;
    }
    // Changes still waiting from a failed write would be overwritten anyway; they go first so
    // that a refused import leaves the store exactly as the game last asked for.
    if ((pendingClear_ || !pending_.empty()) && !flushPending()) {
        error = "the store " + file_.string() + " cannot be written now";
        return false;
    }
    if (!writeAll(values, error)) {
        error = "cannot write the store " + file_.string() + ": " + error;
        return false;
    }
    // writeAll() does not raise this flag itself, so a restore from a backup does not at once ask
    // for another copy, while an import does.
    changedSinceBackup_ = true;
    return true;
}

bool Prefs::backupNow(std::string& error) {
    if (!db_.isOpen() || !backup_) {
        error = "the store is not saved to a file";
        return false;
    }
    std::vector<std::string> problems;
    bool ok = backup_->take(db_.handle(), error, problems);
    for (const std::string& line : problems) {
        Log::error(line);
    }
    // Cleared even when the copy failed, so a failing backup is tried again after the next changed
    // value and not on every frame.
    changedSinceBackup_ = false;
    if (ok) {
        backupTaken_ = true;
        if (backupFailing_) {
            backupFailing_ = false;
            Log::info("PREFS: backups of " + file_.string() + " work again");
        }
    }
    return ok;
}

void Prefs::backupIfChanged() {
    // While changes wait in the queue the file lacks them, so a copy would be out of date. The
    // flag stays set, and the copy is made at a later call once the queue has been written.
    if (!changedSinceBackup_ || !db_.isOpen() || pendingClear_ || !pending_.empty()) {
        return;
    }
    std::string error;
    if (!backupNow(error) && !backupFailing_) {
        // One line per outage; the store itself holds every value all the same.
        backupFailing_ = true;
        Log::error("PREFS: cannot back up " + file_.string() + ": " + error +
                   "; the store itself is saved, later changes try again");
    }
}

void Prefs::backupOnExit() {
    if (!db_.isOpen()) {
        return;
    }
    if (!backupTaken_ && !changedSinceBackup_) {
        // Nothing changed this run: a copy is still due when none exists yet.
        std::vector<std::pair<std::string, int>> values;
        std::vector<std::string> problems;
        PrefsBackup look(file_);
        struct stat info {};
        bool any = false;
        for (int slot = 0; slot < PrefsBackup::kSlots; ++slot) {
            // lstat looks at the name itself, so a symbolic link counts as present even when its
            // target is gone. Once one slot is found the others are not looked up.
            any = any || ::lstat(look.slotFile(slot).c_str(), &info) == 0;
        }
        if (any || values_.empty()) {
            return;
        }
        // Raised by hand, since backupIfChanged() below does nothing without it.
        changedSinceBackup_ = true;
    }
    backupIfChanged();
}

// The path is empty and no database is opened, so writes stop at their isOpen() test and only the
// map changes.
std::unique_ptr<Prefs> Prefs::openInMemory() {
    return std::unique_ptr<Prefs>(new Prefs({}));
}

Prefs::~Prefs() {
    if (db_.isOpen() && (pendingClear_ || !pending_.empty())) {
        // Counted before the flush, which empties the queue on success. A waiting wipe counts as
        // one change: three queued keys plus a wipe give 4.
        std::size_t count = pending_.size() + (pendingClear_ ? 1 : 0);
        if (!flushPending()) {
            Log::error("PREFS: " + std::to_string(count) + " changes could not be saved to " +
                       file_.string() + " before closing and are lost");
        }
    }
    disconnect();
}

// Two processes opening one store at once (the first run creates it) can each hold a lock the
// other needs, so the whole open is tried again until the busy timeout is used up.
Prefs::OpenStatus Prefs::connectPatiently(std::string& reason, std::vector<std::string>& errors) {
    return SqliteFile::retryWhileBusy(std::chrono::milliseconds(kBusyTimeoutMs),
                                      [&] { return connect(reason, errors); });
}

// The order matters: open and check the file, read its format, switch to WAL, create the table if
// needed, prepare the statements that name that table, then load the rows.
Prefs::OpenStatus Prefs::connect(std::string& reason, std::vector<std::string>& errors) {
    OpenStatus status = db_.open(file_, kBusyTimeoutMs, kLayout, reason);
    if (status != OpenStatus::Ok) {
        return status;
    }
    // Every failure after the open goes through here. Closing also discards a schema transaction
    // that stopped before its COMMIT.
    auto fail = [&](OpenStatus failed) {
        disconnect();
        return failed;
    };
    if (db_.tableFound()) {
        SqliteStatement version(db_.handle(), "PRAGMA user_version");
        if (version.step() != SQLITE_ROW) {
            reason = version.error();
            return fail(SqliteFile::classifyRead(version.code()));
        }
        int format = version.integer(0);
        // A higher number alone does not refuse the store, because the table has already been
        // matched against the expected columns.
        if (format > kFormatVersion) {
            Log::info("PREFS: " + file_.string() + " comes from a newer game (format " +
                      std::to_string(format) + "); its table still reads as format " +
                      std::to_string(kFormatVersion));
        }
    }
    status = db_.useWal(SqliteFile::Sync::Full, reason);
    if (status != OpenStatus::Ok) {
        return fail(status);
    }
    // Noted before the table is made, since open() uses it to tell a new or empty file from a
    // store that already had its table.
    createdTable_ = !db_.tableFound();
    if (!db_.tableFound()) {
        std::string why;
        int code = db_.execScript(kCreateSchema, why);
        if (code != SQLITE_OK) {
            reason = "cannot create the table: " + why;
            return fail(SqliteFile::classify(code));
        }
    }

    status = prepareStatements(reason);
    if (status == OpenStatus::Ok) {
        status = loadValues(reason, errors);
    }
    if (status != OpenStatus::Ok) {
        return fail(status);
    }
    // Reached only when the statements are ready and every row has been read, so a failure in
    // either does not count as passed.
    db_.checksPassed();
    return OpenStatus::Ok;
}

// Fills all the reusable statements from one list and stops at the first that does not compile;
// the caller then disconnects, which drops those already made.
Prefs::OpenStatus Prefs::prepareStatements(std::string& reason) {
    struct Entry {
        SqliteStatement* stmt;
        const char* sql;
    };
    const Entry entries[] = {
        {&upsert_,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&remove_, "DELETE FROM prefs WHERE key = ?1"},
        {&removeAll_, "DELETE FROM prefs"},
        {&begin_, "BEGIN IMMEDIATE"},
        {&commit_, "COMMIT"},
        {&rollback_, "ROLLBACK"},
    };
    for (const Entry& entry : entries) {
        *entry.stmt = SqliteStatement(db_.handle(), entry.sql, SqliteStatement::Lifetime::Reused);
        if (entry.stmt->code() != SQLITE_OK) {
            reason = entry.stmt->error();
            return SqliteFile::classifyRead(entry.stmt->code());
        }
    }
    return OpenStatus::Ok;
}

// Starts from an empty map because open() may connect several times. A read that stops early is an
// error, so a part of the table is not accepted as the whole store.
Prefs::OpenStatus Prefs::loadValues(std::string& reason, std::vector<std::string>& errors) {
    values_.clear();
    std::size_t skipped = 0;
    std::string firstSkipped;
    int code = readRows(
        db_.handle(),
        [this](std::string key, int value) { values_.emplace(std::move(key), value); }, skipped,
        firstSkipped);
    if (code != SQLITE_DONE) {
        reason = SqliteFile::describe(db_.handle(), code);
        return SqliteFile::classifyRead(code);
    }
    // Someone edited the file by hand. Those rows read as missing but stay in the file, so the
    // rest of the player's data is not thrown away for them.
    if (skipped > 0) {
        errors.push_back("PREFS: " + file_.string() + ": " + std::to_string(skipped) +
                         " entries do not hold a 32-bit whole number (first: \"" + firstSkipped +
                         "\"); they read as missing and are left in the file");
    }
    return OpenStatus::Ok;
}

// Returns 0 for a missing file, a folder, a failed snapshot, a read that broke off or an empty
// table; open() answers each of them by trying the backups.
std::size_t Prefs::readSavedCopy() {
    std::error_code ec;
    if (!fs::is_regular_file(file_, ec)) {
        return 0;
    }
    // A snapshot, because the folder that refused the store may refuse locks and a -shm file
    // too; it misses only changes still waiting in a WAL after a crash.
    SqliteFile snapshot;
    KeyMap<int> values;
    if (snapshot.openSnapshot(file_)) {
        std::size_t skipped = 0;
        std::string firstSkipped;
        int code = readRows(
            snapshot.handle(),
            [&values](std::string key, int value) { values.emplace(std::move(key), value); },
            skipped, firstSkipped);
        if (code != SQLITE_DONE) {
            values.clear();  // half a table would look like lost progress
        }
    }
    values_ = std::move(values);
    return values_.size();
}

// SQLite does not fully close a connection while prepared statements remain on it, so they are
// replaced with empty ones first. Calling this again, as the destructor may after a failed
// connect, finds only empty statements.
void Prefs::disconnect() {
    for (SqliteStatement* stmt : {&upsert_, &remove_, &removeAll_, &begin_, &commit_, &rollback_}) {
        *stmt = SqliteStatement();
    }
    db_.close();
}

int Prefs::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// Writing the value already held goes to the database all the same but does not call for a new
// backup.
void Prefs::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        changedSinceBackup_ = changedSinceBackup_ || it->second != value;
        it->second = value;
    } else {
        changedSinceBackup_ = true;
        values_.emplace(std::string(key), value);
    }
    persist(key, value);
}

// The removal is sent even when the map lacks the key: a row skipped at load reads as missing yet
// is still in the file, and this deletes it.
void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
        changedSinceBackup_ = true;
    }
    persist(key, std::nullopt);
}

void Prefs::deleteAll() {
    changedSinceBackup_ = changedSinceBackup_ || !values_.empty();
    values_.clear();
    if (!db_.isOpen()) {
        return;
    }
    // A wipe overrides every change queued before it, so those are dropped. Changes made after it
    // queue up again and are applied once the table is emptied.
    pending_.clear();
    pendingClear_ = true;
    flushPending();
}

std::vector<std::pair<std::string, int>> Prefs::all() const {
    std::vector<std::pair<std::string, int>> result(values_.begin(), values_.end());
    // The map has no order of its own. Keys are unique, so the pairs sort by key and the values
    // never decide.
    std::sort(result.begin(), result.end());
    return result;
}

void Prefs::persist(std::string_view key, std::optional<int> value) {
    if (!db_.isOpen()) {
        return;
    }
    // A new change joins the queue instead of overtaking it. If a=1 failed and a=2 follows, the
    // entry becomes 2 and only that is written, so an old value cannot land on a newer one.
    if (pendingClear_ || !pending_.empty()) {
        auto it = pending_.find(key);
        if (it != pending_.end()) {
            it->second = value;
        } else {
            pending_.emplace(std::string(key), value);
        }
        flushPending();
        return;
    }
    // With nothing waiting, one statement is enough: outside BEGIN, SQLite runs it as its own
    // transaction, saved whole or not at all.
    int code = applyChange(key, value);
    if (code != SQLITE_DONE) {
        pending_.emplace(std::string(key), value);
        writeFailed(code);
    }
}

// The queue is emptied only after the commit, so a failure keeps all of it for the next try. It
// holds one entry per key, so the map's arbitrary order cannot change the result.
bool Prefs::flushPending() {
    const int code = writeTransaction(pendingClear_, pending_, nullptr);
    if (code != SQLITE_DONE) {
        writeFailed(code);
        return false;
    }
    pending_.clear();
    pendingClear_ = false;
    if (failing_) {
        failing_ = false;
        Log::info("PREFS: saving to " + file_.string() +
                  " works again; the values kept in memory are saved");
    }
    return true;
}

int Prefs::applyChange(std::string_view key, std::optional<int> value) {
    SqliteStatement& stmt = value ? upsert_ : remove_;
    stmt.bindTextInPlace(1, key);
    if (value) {
        stmt.bindInt(2, *value);
    }
    int code = stmt.run();
    // The statement is reused and outlives the caller's key, so nothing of this call stays bound
    // to it, whether the run worked or not.
    stmt.clearBindings();
    return code;
}

void Prefs::writeFailed(int code) {
    if (failing_) {
        return;  // one line per outage, not one per write
    }
    failing_ = true;
    // The message comes from the code and not from the connection, whose last message may by now
    // be that of the rollback.
    Log::error("PREFS: cannot save to " + file_.string() + ": " + sqlite3_errstr(code) +
               "; the values stay in memory and later writes retry them");
}

}  // namespace platform
