#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

struct sqlite3;

namespace platform {

/// The connection to one SQLite file that a store keeps in the data folder, and the rules such
/// files share: the file is checked by reading only before anything is written to it, it runs a
/// WAL journal, and a damaged file is moved aside, never overwritten or deleted.
///
/// Logs nothing: each store words its own lines under its own module tag.
class SqliteFile {
public:
    /// How an open went, as the store acts on it.
    enum class Status {
        Ok,
        Damaged,      // not a database, broken pages, or tables that are not the store's
        Busy,         // another process holds a lock this one needs; worth another try
        Unavailable,  // cannot be opened or used here
    };

    /// One column of a store's table, in order.
    struct Column {
        const char* name;
        const char* type;     // the declared type, compared ignoring case
        int notNull = -1;     // 1 or 0 to insist; -1 accepts either
        int primaryKey = -1;  // the column's place in the primary key (0: not in it); -1: either
    };

    /// What a store's file must hold to be taken for the store's: nothing but its one table,
    /// in exactly this shape, or no table at all (a new file).
    struct Layout {
        enum class Check {
            Integrity,  // also checks every index against its table
            Quick,      // reads every page but skips the index checks, for a file that grows
        };
        const char* table;
        std::span<const Column> columns;
        Check check = Check::Integrity;
    };

    /// How much a write waits for the disk: Full survives a power cut, Normal only a crash.
    enum class Sync { Normal, Full };

    /// Where moveAside() left a damaged file.
    struct MovedAside {
        enum class Outcome {
            Moved,
            NoFreeName,      // every name for the copy is taken; nothing moved
            FileStayed,      // the file itself could not move; nothing moved
            SideFileStayed,  // the file moved, but one of its side files could not follow
        };
        Outcome outcome = Outcome::NoFreeName;
        std::filesystem::path target;  // where the file went (Moved, SideFileStayed)
        std::string sideFile;          // the file name of the side file that stayed
        int error = 0;                 // errno of the refused move (FileStayed, SideFileStayed)

        /// Why the file or its side file stayed: the system's reason, or that every name is
        /// taken.
        std::string why() const;
    };

    /// Reads an SQLite result code as an open's outcome.
    static Status classify(int sqliteCode);
    /// The same for a failure while reading what a file holds (its checks, its schema, its
    /// rows): anything but the disk, the folder, a lock or memory is the file's own damage.
    static Status classifyRead(int sqliteCode);
    /// A message for an SQLite failure, with the operating system's reason when there is one.
    /// `db` may be null.
    static std::string describe(sqlite3* db, int code);
    /// An integrity check's rows as one line a message can quote: SQLite's banner dropped, line
    /// breaks joined, and names from the file escaped and cut short.
    static std::string verdictLine(std::string verdict);
    /// `file` made absolute (as given when that fails; empty stays empty), so that SQLite never
    /// reads the name as one of its special forms (":memory:", "file:" URIs, "" for a
    /// temporary database).
    static std::filesystem::path absolutePath(const std::filesystem::path& file);

    /// Runs `attempt` again while it answers Busy, for up to `window`; still Busy then reads as
    /// Unavailable. Two processes opening one file at once can each hold a lock the other needs;
    /// SQLite then answers "locked" at once instead of waiting out its busy timeout.
    static Status retryWhileBusy(std::chrono::milliseconds window,
                                 const std::function<Status()>& attempt);

    /// Moves a damaged `file` and its -wal, -shm and -journal files to the first free name
    /// `<name>.damaged-<local time YYYYmmdd-HHMMSS>[-N]` beside it, N counting from 2 to 999. A
    /// name counts as taken when the copy or any of its side files would land on something
    /// that exists (a dangling symbolic link too); nothing is ever replaced.
    static MovedAside moveAside(const std::filesystem::path& file);
    /// The same with a given time `stamp`, for tests.
    static MovedAside moveAside(const std::filesystem::path& file, const std::string& stamp);

    SqliteFile() = default;
    /// Closes without a checkpoint unless checksPassed() was called.
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    /// Opens `file` read-write, creating it when missing, and checks it without writing to it:
    /// that it is writable, that every page reads, and that it holds `layout` or no table at
    /// all. Until checksPassed(), closing does not checkpoint, so a file that fails a later
    /// check is moved aside exactly as it was found. On failure `reason` says why and the file
    /// is closed again.
    Status open(const std::filesystem::path& file, int busyTimeoutMs, const Layout& layout,
                std::string& reason);
    /// After open(): whether the file already holds the layout's table.
    bool tableFound() const { return tableFound_; }

    /// Switches to the WAL journal, the first write to the file. On failure `reason` says why;
    /// the file stays open for the caller to close.
    Status useWal(Sync sync, std::string& reason);

    /// Runs the statements in `sql`. When one fails, rolls back the transaction it left open,
    /// puts the reason in `why` and returns its code; SQLITE_OK otherwise. The file stays open.
    int execScript(const char* sql, std::string& why);

    /// The file passed every check: closing may checkpoint again.
    void checksPassed();

    /// A database in memory; false only when the process is out of memory.
    bool openInMemory();

    /// Opens `file` for reading only, taking no locks and writing no -shm file, both of which
    /// an unwritable folder refuses. The price is that changes still waiting in a WAL (after a
    /// crash) are not seen.
    bool openSnapshot(const std::filesystem::path& file);

    void close();
    bool isOpen() const { return db_ != nullptr; }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    bool tableFound_ = false;
};

}  // namespace platform
