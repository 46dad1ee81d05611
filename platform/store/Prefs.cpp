#include "platform/store/Prefs.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// SQLite keeps a database's state in these files beside it; a copy moved aside takes them along,
// and a new store must never start next to a stale one (SQLite would replay an old WAL into it).
constexpr std::array<std::string_view, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(Prefs::kFormatVersion == 1, "kCreateSchema writes the format version");

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// lstat, so that a dangling symbolic link also counts as a taken name.
bool nameTaken(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Returns 0 or an errno value; EEXIST when `to` is taken. Never replaces `to`.
int renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef __GLIBC__
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // The file system cannot rename without replacing: check first, as on other systems.
#endif
    if (nameTaken(to)) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string localTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

struct MovedAside {
    bool ok = false;
    fs::path target;
    std::string failure;  // completes "the store X is damaged (...) and ..."
};

// Moves a damaged store and its side files to the first free `<name>.damaged-<time>[-N]`.
MovedAside moveAside(const fs::path& file) {
    const std::string base = file.filename().string() + ".damaged-" + localTimestamp();
    for (int n = 1; n <= 999; ++n) {
        const fs::path target =
            file.parent_path() / (n == 1 ? base : base + "-" + std::to_string(n));
        bool taken = nameTaken(target);
        for (std::string_view suffix : kSideSuffixes) {
            taken = taken || nameTaken(withSuffix(target, suffix));
        }
        if (taken) {
            continue;
        }
        int err = renameNoReplace(file, target);
        if (err == EEXIST) {
            continue;  // another process took the name between the check and the move
        }
        if (err != 0) {
            return {false,
                    {},
                    "cannot be moved aside (" + std::string(std::strerror(err)) +
                        "), so it is left as it is"};
        }
        for (std::string_view suffix : kSideSuffixes) {
            const fs::path side = withSuffix(file, suffix);
            if (!nameTaken(side)) {
                continue;
            }
            err = renameNoReplace(side, withSuffix(target, suffix));
            if (err != 0) {
                return {false, target,
                        "was moved aside to " + target.string() + ", but its " +
                            side.filename().string() + " file cannot follow it (" +
                            std::strerror(err) + "), so no new store starts beside that file"};
            }
        }
        return {true, target, {}};
    }
    return {false, {}, "cannot be moved aside (every name for the copy is taken)"};
}

// A message for an SQLite failure, with the operating system's reason when there is one.
std::string describe(sqlite3* db, int code) {
    std::string text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (sys != 0) {
        text += " (";
        text += std::strerror(sys);
        text += ")";
    }
    return text;
}

// One statement used while opening, finalised on scope exit.
class Query {
public:
    Query(sqlite3* db, const char* sql) : db_(db) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    /// SQLITE_ROW, SQLITE_DONE, or the error (also when preparing failed).
    int step() {
        if (code_ == SQLITE_OK || code_ == SQLITE_ROW) {
            code_ = sqlite3_step(stmt_);
        }
        return code_;
    }
    int code() const { return code_; }
    sqlite3_stmt* get() const { return stmt_; }
    std::string text(int column) const {
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return chars != nullptr
                   ? std::string(chars,
                                 static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                   : std::string();
    }
    std::string error() const { return describe(db_, code_); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int code_;
};

// SQLite's integrity report puts a header and each problem on lines of their own.
std::string oneLine(std::string text) {
    const std::string header = "*** in database main ***";
    for (std::size_t at = text.find(header); at != std::string::npos; at = text.find(header)) {
        text.erase(at, header.size());
    }
    std::size_t first = text.find_first_not_of('\n');
    text.erase(0, first == std::string::npos ? text.size() : first);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, "; ");
    }
    return text;
}

// The path part of an SQLite file: URI, with every byte that could end or bend it escaped.
std::string uriPath(const fs::path& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string result;
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) != 0 || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            result += static_cast<char>(c);
        } else {
            result += '%';
            result += hex[c >> 4];
            result += hex[c & 15];
        }
    }
    return result;
}

// SQLite reports only "unable to open database file", with a stale or missing errno when it
// fell back from read-write to read-only; the same open call names the real reason.
std::string whyCannotOpen(const fs::path& file, std::string fallback) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return fallback;
    }
    return std::strerror(errno);
}

// Reads the rows of a prefs table, passing each usable one to `keep`; returns SQLite's final
// code (SQLITE_DONE when every row was read).
int readRows(sqlite3* db, const std::function<void(std::string, int)>& keep, std::size_t& skipped,
             std::string& firstSkipped) {
    Query rows(db, "SELECT key, value FROM prefs");
    while (rows.step() == SQLITE_ROW) {
        sqlite3_stmt* stmt = rows.get();
        const bool keyOk = sqlite3_column_type(stmt, 0) == SQLITE_TEXT;
        const bool valueOk = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER;
        const sqlite3_int64 value = sqlite3_column_int64(stmt, 1);
        if (!keyOk || !valueOk || value < INT_MIN || value > INT_MAX) {
            if (skipped++ == 0) {
                firstSkipped = rows.text(0);
            }
            continue;
        }
        keep(rows.text(0), static_cast<int>(value));
    }
    return rows.code();
}

int step(sqlite3_stmt* stmt) {
    int code = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return code;
}

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

}  // namespace

std::unique_ptr<Prefs> Prefs::open(const fs::path& file, std::string* error) {
    // Absolute, so that SQLite never reads the name as one of its special forms (":memory:",
    // "file:" URIs, "" for a temporary database).
    std::error_code ec;
    fs::path absolute = file.empty() ? fs::path() : fs::absolute(file, ec);
    std::unique_ptr<Prefs> prefs(new Prefs(ec ? file : absolute));
    const fs::path& path = prefs->file_;
    std::vector<std::string> errors;
    std::string reason;
    OpenStatus status = prefs->connectPatiently(reason, errors);
    bool readable = status == OpenStatus::Unavailable;
    if (status == OpenStatus::Damaged) {
        MovedAside moved = moveAside(path);
        if (!moved.ok) {
            errors.push_back("PREFS: the store " + path.string() + " is damaged (" + reason +
                             ") and " + moved.failure);
            status = OpenStatus::Unavailable;
        } else {
            errors.push_back("PREFS: the store " + path.string() + " is damaged (" + reason +
                             "); moved it aside to " + moved.target.string() +
                             " and started a new empty store");
            status = prefs->connectPatiently(reason, errors);
            if (status != OpenStatus::Ok) {
                errors.push_back("PREFS: cannot create a new store " + path.string() + ": " +
                                 reason);
            }
        }
    } else if (status == OpenStatus::Unavailable) {
        errors.push_back("PREFS: cannot open the store " + path.string() + ": " + reason);
    }

    for (const std::string& line : errors) {
        Log::error(line);
    }
    if (status != OpenStatus::Ok) {
        // A damaged file is not read: its values are exactly what cannot be trusted.
        std::size_t read = readable ? prefs->readSavedCopy() : 0;
        std::string warning =
            "PREFS: settings are kept in memory for this run only; nothing will be saved";
        if (read > 0) {
            warning += " (values saved earlier were read: " + std::to_string(read) + ")";
        }
        Log::warning(warning);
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

std::unique_ptr<Prefs> Prefs::openInMemory() {
    return std::unique_ptr<Prefs>(new Prefs({}));
}

Prefs::~Prefs() {
    if (db_ != nullptr && (pendingClear_ || !pending_.empty())) {
        std::size_t count = pending_.size() + (pendingClear_ ? 1 : 0);
        if (!flushPending()) {
            Log::error("PREFS: " + std::to_string(count) + " changes could not be saved to " +
                       file_.string() + " before closing and are lost");
        }
    }
    disconnect();
}

Prefs::OpenStatus Prefs::classify(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return OpenStatus::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return OpenStatus::Busy;
        default:
            return OpenStatus::Unavailable;
    }
}

// Two processes opening one store at once (the first run creates it) can each hold a lock the
// other needs; SQLite then answers "locked" at once instead of waiting, so the whole open is
// tried again until the busy timeout is used up.
Prefs::OpenStatus Prefs::connectPatiently(std::string& reason, std::vector<std::string>& errors) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        OpenStatus status = connect(reason, errors);
        if (status != OpenStatus::Busy) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return OpenStatus::Unavailable;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Prefs::OpenStatus Prefs::connect(std::string& reason, std::vector<std::string>& errors) {
    if (file_.empty() || !file_.has_filename()) {
        reason = "no file name given";
        return OpenStatus::Unavailable;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        reason = whyCannotOpen(file_, describe(db_, code));
        disconnect();
        return OpenStatus::Unavailable;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint: that would fold a
    // damaged file's WAL into it and delete the WAL, changing the copy that gets moved aside.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](OpenStatus status, std::string why) {
        reason = std::move(why);
        disconnect();
        return status;
    };
    auto failWith = [&](const Query& query) { return fail(classify(query.code()), query.error()); };

    if (sqlite3_db_readonly(db_, "main") == 1) {
        return fail(OpenStatus::Unavailable, "the file is read-only");
    }

    // Everything up to the journal switch only reads, so a file that fails here is moved aside
    // exactly as it was found.
    {
        // Reads every page, so a file that is not a database or has damaged pages shows here.
        // The store is small: this costs about a millisecond. Three problems are enough to
        // name in the log.
        Query check(db_, "PRAGMA integrity_check(3)");
        std::string verdict;
        while (check.step() == SQLITE_ROW) {
            verdict += verdict.empty() ? check.text(0) : "; " + check.text(0);
        }
        if (check.code() != SQLITE_DONE) {
            return failWith(check);
        }
        if (verdict != "ok") {
            return fail(OpenStatus::Damaged, "integrity check: " + oneLine(verdict));
        }
    }
    std::vector<std::string> tables;
    {
        Query list(db_, "SELECT name FROM sqlite_schema WHERE type = 'table'");
        while (list.step() == SQLITE_ROW) {
            std::string name = list.text(0);
            if (name.rfind("sqlite_", 0) != 0) {
                tables.push_back(std::move(name));
            }
        }
        if (list.code() != SQLITE_DONE) {
            return failWith(list);
        }
    }
    if (!tables.empty() && std::find(tables.begin(), tables.end(), "prefs") == tables.end()) {
        std::string names;
        for (const std::string& name : tables) {
            names += names.empty() ? name : ", " + name;
        }
        return fail(OpenStatus::Damaged, "it holds no prefs table, only " + names);
    }
    if (!tables.empty()) {
        // Exactly (key TEXT primary key, value INTEGER NOT NULL); anything else is not ours.
        Query columns(db_, "PRAGMA table_info(prefs)");
        int count = 0;
        bool shapeOk = true;
        while (columns.step() == SQLITE_ROW) {
            const std::string name = columns.text(1);
            const std::string type = columns.text(2);
            const int notNull = sqlite3_column_int(columns.get(), 3);
            const int primaryKey = sqlite3_column_int(columns.get(), 5);
            if (count == 0) {
                shapeOk =
                    shapeOk && name == "key" && equalsIgnoringCase(type, "TEXT") && primaryKey == 1;
            } else if (count == 1) {
                shapeOk = shapeOk && name == "value" && equalsIgnoringCase(type, "INTEGER") &&
                          notNull == 1 && primaryKey == 0;
            }
            ++count;
        }
        if (columns.code() != SQLITE_DONE) {
            return failWith(columns);
        }
        if (!shapeOk || count != 2) {
            return fail(OpenStatus::Damaged, "its prefs table does not have the expected columns");
        }
        Query version(db_, "PRAGMA user_version");
        if (version.step() != SQLITE_ROW) {
            return failWith(version);
        }
        int format = sqlite3_column_int(version.get(), 0);
        if (format > kFormatVersion) {
            Log::info("PREFS: " + file_.string() + " comes from a newer game (format " +
                      std::to_string(format) + "); its table still reads as format " +
                      std::to_string(kFormatVersion));
        }
    }

    {
        Query wal(db_, "PRAGMA journal_mode = WAL");
        if (wal.step() != SQLITE_ROW) {
            return failWith(wal);
        }
        if (!equalsIgnoringCase(wal.text(0), "wal")) {
            return fail(OpenStatus::Unavailable,
                        "cannot use a WAL journal (the journal mode stays " + wal.text(0) + ")");
        }
    }
    {
        Query sync(db_, "PRAGMA synchronous = FULL");
        if (sync.step() != SQLITE_DONE) {
            return failWith(sync);
        }
    }
    if (tables.empty()) {
        code = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            std::string why = describe(db_, code);
            if (sqlite3_get_autocommit(db_) == 0) {
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            }
            return fail(classify(code), "cannot create the table: " + why);
        }
    }

    OpenStatus status = prepareStatements(reason);
    if (status == OpenStatus::Ok) {
        status = loadValues(reason, errors);
    }
    if (status != OpenStatus::Ok) {
        disconnect();
        return status;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenStatus::Ok;
}

Prefs::OpenStatus Prefs::prepareStatements(std::string& reason) {
    struct Entry {
        sqlite3_stmt** stmt;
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
        int code =
            sqlite3_prepare_v3(db_, entry.sql, -1, SQLITE_PREPARE_PERSISTENT, entry.stmt, nullptr);
        if (code != SQLITE_OK) {
            reason = describe(db_, code);
            return classify(code);
        }
    }
    return OpenStatus::Ok;
}

Prefs::OpenStatus Prefs::loadValues(std::string& reason, std::vector<std::string>& errors) {
    values_.clear();
    std::size_t skipped = 0;
    std::string firstSkipped;
    int code = readRows(
        db_, [this](std::string key, int value) { values_.emplace(std::move(key), value); },
        skipped, firstSkipped);
    if (code != SQLITE_DONE) {
        reason = describe(db_, code);
        return classify(code);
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

std::size_t Prefs::readSavedCopy() {
    std::error_code ec;
    if (!fs::is_regular_file(file_, ec)) {
        return 0;
    }
    // immutable=1: no locks and no -shm file, both of which an unwritable folder refuses. The
    // price is that changes still waiting in a WAL (after a crash) are not seen.
    const std::string uri = "file:" + uriPath(file_) + "?mode=ro&immutable=1";
    sqlite3* db = nullptr;
    KeyMap<int> values;
    if (sqlite3_open_v2(uri.c_str(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
        std::size_t skipped = 0;
        std::string firstSkipped;
        int code = readRows(
            db, [&values](std::string key, int value) { values.emplace(std::move(key), value); },
            skipped, firstSkipped);
        if (code != SQLITE_DONE) {
            values.clear();  // half a table would look like lost progress
        }
    }
    sqlite3_close_v2(db);
    values_ = std::move(values);
    return values_.size();
}

void Prefs::disconnect() {
    for (sqlite3_stmt** stmt : {&upsert_, &remove_, &removeAll_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int Prefs::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    return it != values_.end() ? it->second : fallback;
}

bool Prefs::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Prefs::setInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    persist(key, value);
}

void Prefs::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
    persist(key, std::nullopt);
}

void Prefs::deleteAll() {
    values_.clear();
    if (db_ == nullptr) {
        return;
    }
    pending_.clear();
    pendingClear_ = true;
    flushPending();
}

std::vector<std::pair<std::string, int>> Prefs::all() const {
    std::vector<std::pair<std::string, int>> result(values_.begin(), values_.end());
    std::sort(result.begin(), result.end());
    return result;
}

void Prefs::persist(std::string_view key, std::optional<int> value) {
    if (db_ == nullptr) {
        return;
    }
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
    int code = applyChange(key, value);
    if (code != SQLITE_DONE) {
        pending_.emplace(std::string(key), value);
        writeFailed(code);
    }
}

bool Prefs::flushPending() {
    int code = step(begin_);
    if (code == SQLITE_DONE && pendingClear_) {
        code = step(removeAll_);
    }
    for (const auto& [key, value] : pending_) {
        if (code != SQLITE_DONE) {
            break;
        }
        code = applyChange(key, value);
    }
    if (code == SQLITE_DONE) {
        code = step(commit_);
    }
    if (code != SQLITE_DONE) {
        if (sqlite3_get_autocommit(db_) == 0) {
            step(rollback_);
        }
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
    assert(key.size() <= static_cast<std::size_t>(INT_MAX));
    sqlite3_stmt* stmt = value ? upsert_ : remove_;
    // A null pointer would bind SQL NULL instead of the empty key.
    const char* chars = key.data() != nullptr ? key.data() : "";
    sqlite3_bind_text(stmt, 1, chars, static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
        sqlite3_bind_int(stmt, 2, *value);
    }
    int code = step(stmt);
    sqlite3_clear_bindings(stmt);
    return code;
}

void Prefs::writeFailed(int code) {
    if (failing_) {
        return;  // one line per outage, not one per write
    }
    failing_ = true;
    Log::error("PREFS: cannot save to " + file_.string() + ": " + sqlite3_errstr(code) +
               "; the values stay in memory and later writes retry them");
}

}  // namespace platform
