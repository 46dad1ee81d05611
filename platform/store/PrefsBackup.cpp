/*
 * Keeps rotating copies of an open SQLite database in two files beside it and finds the best one
 * again. scan() fills the in-memory slot table from the files; take() picks its target from that
 * table, builds the copy under a temporary name and renames it into place. newestGood() scans
 * afresh and tries copies from the highest sequence down. A copy that fails a read goes to
 * setAside(), which frees the slot or bars it.
 */
#include "platform/store/PrefsBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "platform/store/SqliteFile.h"
#include "platform/store/SqliteStatement.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The store's own table, exactly, plus the copy's facts.
constexpr std::array<SqliteFile::Column, 2> kPrefsColumns = {{
    {"key", "TEXT", -1, 1},
    {"value", "INTEGER", 1, 0},
}};

bool fsyncPath(const fs::path& path, bool directory) {
    int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Removes a leftover temporary copy (a kill in the middle of the last one) and its journal.
void removeTemp(const fs::path& temp) {
    // SQLite could replay a stale journal into a new database of the same name, so the side files
    // go too. lstat sees a link itself, so the link is unlinked and not its target.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        fs::path p = temp;
        p += suffix;
        struct stat info {};
        if (::lstat(p.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            ::unlink(p.c_str());
        }
    }
}

class Connection {
public:
    ~Connection() { sqlite3_close_v2(db); }
    sqlite3* db = nullptr;
};

}  // namespace

PrefsBackup::PrefsBackup(fs::path store) : store_(std::move(store)) {}

fs::path PrefsBackup::slotFile(int slot) const {
    fs::path p = store_;
    p += ".backup-" + std::to_string(slot + 1);
    return p;
}

fs::path PrefsBackup::tempFile() const {
    fs::path p = store_;
    p += ".backup-new";
    return p;
}

std::string PrefsBackup::describeTime(std::int64_t takenAt) {
    std::time_t t = static_cast<std::time_t>(takenAt);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Works at two depths. With null `values` it reads only the backup_info row, as scan() does;
// otherwise it also checks the whole file and loads the table. `copy` is filled before the rows
// are read, so it may be set even when the result is false.
bool PrefsBackup::readCopy(const fs::path& file, Copy& copy,
                           std::vector<std::pair<std::string, int>>* values, std::string& why) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        why = "it is not a file";
        return false;
    }
    // Read-only and immutable: looking at a copy never writes a journal or a -shm file.
    SqliteFile snapshot;
    if (!snapshot.openSnapshot(file)) {
        why = "it cannot be opened";
        return false;
    }
    struct {
        sqlite3* db;
    } c{snapshot.handle()};
    if (values != nullptr) {
        SqliteStatement check(c.db, "PRAGMA integrity_check(3)");
        std::string verdict;
        while (check.step() == SQLITE_ROW) {
            verdict += verdict.empty() ? check.text(0) : "; " + check.text(0);
        }
        if (check.code() != SQLITE_DONE) {
            why = check.error();
            return false;
        }
        if (verdict != "ok") {
            why = "integrity check: " + SqliteFile::verdictLine(verdict);
            return false;
        }
        SqliteStatement columns(c.db, "SELECT name, type FROM pragma_table_info('prefs')");
        std::size_t count = 0;
        bool shapeOk = true;
        while (columns.step() == SQLITE_ROW) {
            // The count test comes first, so a third column fails the shape instead of indexing
            // past the two expected ones. Names must match in order: a table of value, key is
            // refused.
            shapeOk = shapeOk && count < kPrefsColumns.size() &&
                      columns.text(0) == kPrefsColumns[count].name;
            ++count;
        }
        if (columns.code() != SQLITE_DONE || !shapeOk || count != kPrefsColumns.size()) {
            why = "it holds no prefs table of the store's shape";
            return false;
        }
    }
    SqliteStatement facts(c.db, "SELECT sequence, taken_at FROM backup_info");
    if (facts.step() != SQLITE_ROW || facts.type(0) != SQLITE_INTEGER) {
        // SQLITE_DONE means an empty table and SQLITE_ROW a sequence that is no integer; any other
        // code is an SQLite error, such as a missing backup_info table.
        why = facts.code() == SQLITE_DONE || facts.code() == SQLITE_ROW
                  ? std::string("it says nothing of when it was taken")
                  : facts.error();
        return false;
    }
    copy.file = file;
    copy.sequence = facts.integer64(0);
    copy.takenAt = facts.integer64(1);
    if (values == nullptr) {
        return true;
    }
    std::vector<std::pair<std::string, int>> read;
    SqliteStatement rows(c.db, "SELECT key, value FROM prefs ORDER BY key");
    while (rows.step() == SQLITE_ROW) {
        // Read at 64 bits so that 3000000000 is seen to be out of range; cut to int first, it
        // would pass as a wrong value.
        const std::int64_t v = rows.integer64(1);
        if (rows.type(0) != SQLITE_TEXT || rows.type(1) != SQLITE_INTEGER || v < INT_MIN ||
            v > INT_MAX) {
            continue;  // as the store itself reads such a row: missing
        }
        read.emplace_back(rows.text(0), static_cast<int>(v));
    }
    if (rows.code() != SQLITE_DONE) {
        why = rows.error();
        return false;
    }
    *values = std::move(read);
    return true;
}

// Takes a slot that failed a read out of use. It is marked Unusable first and only a completed
// move makes it Empty, so take() passes over a slot whose file could not be moved.
void PrefsBackup::setAside(int slot, const std::string& why, std::vector<std::string>& problems) {
    const fs::path file = slotFile(slot);
    slots_[static_cast<std::size_t>(slot)].state = SlotState::Unusable;
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        problems.push_back("PREFS: the backup " + file.string() + " cannot be used (" + why +
                           "); it is left as it is");
        return;
    }
    SqliteFile::MovedAside moved = SqliteFile::moveAside(file);
    if (moved.outcome == SqliteFile::MovedAside::Outcome::Moved) {
        slots_[static_cast<std::size_t>(slot)].state = SlotState::Empty;
        problems.push_back("PREFS: the backup " + file.string() + " is damaged (" + why +
                           "); moved it aside to " + moved.target.string());
    } else {
        problems.push_back("PREFS: the backup " + file.string() + " is damaged (" + why +
                           ") and cannot be moved aside (" + moved.why() + ")");
    }
}

void PrefsBackup::scan(std::vector<std::string>& problems) {
    for (int slot = 0; slot < kSlots; ++slot) {
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        struct stat info {};
        if (::lstat(slotFile(slot).c_str(), &info) != 0) {
            s.state = SlotState::Empty;
            continue;
        }
        Copy copy;
        std::string why;
        // Good here means only that the backup_info row reads; damage elsewhere in the file shows
        // up when newestGood() reads it in full.
        if (readCopy(slotFile(slot), copy, nullptr, why)) {
            s = {SlotState::Good, copy.sequence};
        } else {
            setAside(slot, why, problems);
        }
    }
    scanned_ = true;
}

std::optional<PrefsBackup::Copy> PrefsBackup::newestGood(
    std::vector<std::pair<std::string, int>>& values, std::vector<std::string>& problems) {
    scan(problems);
    std::array<int, kSlots> order{};
    for (int slot = 0; slot < kSlots; ++slot) {
        order[static_cast<std::size_t>(slot)] = slot;
    }
    // Highest sequence first: with 7 in slot 0 and 8 in slot 1 the order is 1, 0. Slots that are
    // not Good are sorted too, then skipped by the loop below.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return slots_[static_cast<std::size_t>(a)].sequence >
               slots_[static_cast<std::size_t>(b)].sequence;
    });
    for (int slot : order) {
        if (slots_[static_cast<std::size_t>(slot)].state != SlotState::Good) {
            continue;
        }
        Copy copy;
        std::string why;
        if (readCopy(slotFile(slot), copy, &values, why)) {
            return copy;
        }
        setAside(slot, why, problems);
    }
    values.clear();
    return std::nullopt;
}

// Writes the copies in turn: from two empty slots, slot 0 gets sequence 1, slot 1 gets 2, then
// slot 0 gets 3.
bool PrefsBackup::take(sqlite3* db, std::string& error, std::vector<std::string>& problems) {
    if (!scanned_) {
        scan(problems);
    }
    // The older good copy, or a free slot; never the newest good one.
    int target = -1;
    std::int64_t newest = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
        const Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (s.state == SlotState::Good) {
            newest = std::max(newest, s.sequence);
        }
    }
    for (int slot = 0; slot < kSlots && target < 0; ++slot) {
        if (slots_[static_cast<std::size_t>(slot)].state == SlotState::Empty) {
            target = slot;
        }
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        const Slot& s = slots_[static_cast<std::size_t>(slot)];
        // With 7 and 8 in the slots `newest` is 8, so the slot holding 7 is taken. Two equal
        // sequences find no match here and fall to the next loop.
        if (target < 0 && s.state == SlotState::Good && s.sequence < newest) {
            target = slot;
        }
    }
    for (int slot = 0; slot < kSlots && target < 0; ++slot) {
        // Nothing else usable (a folder in the other slot's place): the one copy is replaced,
        // but still only by a rename of a new copy that has passed its check.
        if (slots_[static_cast<std::size_t>(slot)].state == SlotState::Good) {
            target = slot;
        }
    }
    if (target < 0) {
        error = "no place for a copy: " + slotFile(0).string() + " and " + slotFile(1).string() +
                " are both in the way";
        return false;
    }

    const fs::path temp = tempFile();
    removeTemp(temp);
    // Counts on from the newest good copy: 8 gives 9. With no good copy `newest` is 0 and the
    // first sequence is 1.
    const std::int64_t sequence = newest + 1;
    auto fail = [&](const std::string& why) {
        removeTemp(temp);
        error = "cannot write " + temp.string() + ": " + why;
        return false;
    };
    {
        Connection out;
        if (sqlite3_open_v2(temp.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            return fail(SqliteFile::describe(out.db, SQLITE_CANTOPEN));
        }
        sqlite3_backup* copy = sqlite3_backup_init(out.db, "main", db, "main");
        if (copy == nullptr) {
            return fail(SqliteFile::describe(out.db, sqlite3_errcode(out.db)));
        }
        int code = SQLITE_OK;
        // Another process writing the store makes a step wait; a few tries are enough.
        for (int tries = 0; tries < 50; ++tries) {
            // -1 copies all remaining pages in one step, so success comes back as SQLITE_DONE.
            // With 50 tries and 5 ms after each, the pauses add up to about 250 ms.
            code = sqlite3_backup_step(copy, -1);
            if (code != SQLITE_BUSY && code != SQLITE_LOCKED) {
                break;
            }
            sqlite3_sleep(5);
        }
        // Needed after a failed step too, to release the copy; the step's own result stays in
        // `code` for the test below.
        sqlite3_backup_finish(copy);
        if (code != SQLITE_DONE) {
            return fail(SqliteFile::describe(out.db, code));
        }
        // One self-contained file: the copy leaves the store's WAL journal behind.
        const std::string script =
            "PRAGMA journal_mode = DELETE;"
            "PRAGMA synchronous = FULL;"
            "BEGIN;"
            "DROP TABLE IF EXISTS backup_info;"
            "CREATE TABLE backup_info(sequence INTEGER NOT NULL, taken_at INTEGER NOT NULL);"
            "INSERT INTO backup_info VALUES(" +
            std::to_string(sequence) + ", " + std::to_string(std::time(nullptr)) +
            ");"
            "COMMIT;";
        // Runs after the page copy because that overwrites the whole destination. A backup_info
        // table carried over from the store is dropped first, which keeps the new one at a single
        // row.
        code = sqlite3_exec(out.db, script.c_str(), nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            return fail(SqliteFile::describe(out.db, code));
        }
        SqliteStatement check(out.db, "PRAGMA integrity_check(1)");
        if (check.step() != SQLITE_ROW || check.text(0) != "ok") {
            return fail("the new copy does not pass its integrity check");
        }
    }
    // The contents must be on the disk before the name changes, or a power cut could leave the
    // slot naming an incomplete file.
    if (!fsyncPath(temp, false)) {
        return fail(std::strerror(errno));
    }
    const fs::path slot = slotFile(target);
    if (::rename(temp.c_str(), slot.c_str()) != 0) {
        const int err = errno;
        removeTemp(temp);
        error = "cannot put the new copy in place of " + slot.string() + ": " + std::strerror(err);
        // These codes mean that a folder holds the name. Barring the slot makes the next take()
        // look for another; after other errors the slot keeps its state.
        if (err == EISDIR || err == ENOTEMPTY || err == EEXIST) {
            slots_[static_cast<std::size_t>(target)].state = SlotState::Unusable;
        }
        return false;
    }
    // Flushes the folder entry changed by the rename. The result is ignored, as the copy is
    // already in place. A bare store name has no parent, hence ".".
    fsyncPath(store_.parent_path().empty() ? fs::path(".") : store_.parent_path(), true);
    // Later take() calls do not rescan, so the table must learn of the new copy here, or the next
    // target and sequence would be wrong.
    slots_[static_cast<std::size_t>(target)] = {SlotState::Good, sequence};
    return true;
}

}  // namespace platform
