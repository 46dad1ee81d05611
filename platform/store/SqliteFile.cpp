#include "platform/store/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/SqliteStatement.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// SQLite keeps a database's state in these files beside it; a copy moved aside takes them along,
// and a new file must never start next to a stale one (SQLite would replay an old WAL into it).
constexpr std::array<std::string_view, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};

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

// SQLite's integrity report puts a header and each problem on lines of their own.
// The larger of the read and write format versions in a database file's header (bytes 18 and
// 19); 0 when there is no such header (a new or empty file, or not a database at all).
int writeVersion(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return 0;
    }
    unsigned char header[20] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    if (got != static_cast<ssize_t>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0) {
        return 0;
    }
    return std::max(header[18], header[19]);
}

// How much of SQLite's own words a reason quotes.
constexpr std::size_t kMaxReasonBytes = 300;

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

bool equalsIgnoringCase(const std::string& a, const char* b) {
    return ::strcasecmp(a.c_str(), b) == 0;
}

// -1 in a column's description accepts any answer.
bool matches(int wanted, int actual) {
    return wanted < 0 || wanted == actual;
}

}  // namespace

std::string SqliteFile::MovedAside::why() const {
    return outcome == Outcome::NoFreeName ? "every name for the copy is taken"
                                          : std::strerror(error);
}

SqliteFile::Status SqliteFile::classify(int code) {
    switch (code & 0xff) {
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return Status::Damaged;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Status::Busy;
        default:
            return Status::Unavailable;
    }
}

std::string SqliteFile::verdictLine(std::string text) {
    const std::string header = "*** in database main ***";
    for (std::size_t at = text.find(header); at != std::string::npos; at = text.find(header)) {
        text.erase(at, header.size());
    }
    std::size_t first = text.find_first_not_of('\n');
    text.erase(0, first == std::string::npos ? text.size() : first);
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, "; ");
    }
    // The check names tables and indexes of the file, whatever bytes they hold.
    return Log::printable(text, kMaxReasonBytes);
}

SqliteFile::Status SqliteFile::classifyRead(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_NOMEM:
        case SQLITE_AUTH:
        case SQLITE_NOLFS:
        case SQLITE_PROTOCOL:
        case SQLITE_INTERRUPT:
        case SQLITE_ABORT:
        case SQLITE_MISUSE:
            return classify(code);
        default:
            // What the file holds: "unsupported file format" from a header byte, "string or
            // blob too big" from a record's length, a schema naming what SQLite does not know.
            return Status::Damaged;
    }
}

std::string SqliteFile::describe(sqlite3* db, int code) {
    // SQLite's messages about a damaged file quote what the file holds ("malformed database
    // schema (NAME)"): escaped and cut short, so that each stays one readable line.
    std::string text =
        Log::printable(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code), kMaxReasonBytes);
    int sys = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (sys != 0) {
        text += " (";
        text += std::strerror(sys);
        text += ")";
    }
    return text;
}

fs::path SqliteFile::absolutePath(const fs::path& file) {
    if (file.empty()) {
        return {};
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    return ec ? file : absolute;
}

SqliteFile::Status SqliteFile::retryWhileBusy(std::chrono::milliseconds window,
                                              const std::function<Status()>& attempt) {
    const auto deadline = std::chrono::steady_clock::now() + window;
    for (;;) {
        Status status = attempt();
        if (status != Status::Busy) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Status::Unavailable;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

SqliteFile::MovedAside SqliteFile::moveAside(const fs::path& file) {
    return moveAside(file, localTimestamp());
}

SqliteFile::MovedAside SqliteFile::moveAside(const fs::path& file, const std::string& stamp) {
    using Outcome = MovedAside::Outcome;
    const std::string base = file.filename().string() + ".damaged-" + stamp;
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
            return {Outcome::FileStayed, {}, {}, err};
        }
        for (std::string_view suffix : kSideSuffixes) {
            const fs::path side = withSuffix(file, suffix);
            if (!nameTaken(side)) {
                continue;
            }
            err = renameNoReplace(side, withSuffix(target, suffix));
            if (err != 0) {
                return {Outcome::SideFileStayed, target, side.filename().string(), err};
            }
        }
        return {Outcome::Moved, target, {}, 0};
    }
    return {Outcome::NoFreeName, {}, {}, 0};
}

SqliteFile::~SqliteFile() {
    close();
}

SqliteFile::Status SqliteFile::open(const fs::path& file, int busyTimeoutMs, const Layout& layout,
                                    std::string& reason) {
    close();
    tableFound_ = false;
    if (file.empty() || !file.has_filename()) {
        reason = "no file name given";
        return Status::Unavailable;
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        reason = whyCannotOpen(file, describe(db_, code));
        close();
        return Status::Unavailable;
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint: that would fold a
    // damaged file's WAL into it and delete the WAL, changing the copy that gets moved aside.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto fail = [&](Status status, std::string why) {
        reason = std::move(why);
        close();
        return status;
    };
    auto failWith = [&](const SqliteStatement& query) {
        return fail(classifyRead(query.code()), query.error());
    };

    if (sqlite3_db_readonly(db_, "main") == 1) {
        return fail(Status::Unavailable, "the file is read-only");
    }
    // SQLite opens a file whose header asks for a newer way of writing (bytes 18 and 19 above
    // 2) without a word, and refuses every write to it later: a store that silently never
    // saves. No SQLite writes such a header, so it is damage.
    if (const int version = writeVersion(file); version > 2) {
        return fail(Status::Damaged, "its header asks for file format " + std::to_string(version) +
                                         ", which SQLite can read but never write");
    }
    {
        // Reads every page, so a file that is not a database or has damaged pages shows here.
        // Three problems are enough to name in the log.
        SqliteStatement check(db_, layout.check == Layout::Check::Integrity
                                       ? "PRAGMA integrity_check(3)"
                                       : "PRAGMA quick_check(3)");
        std::string verdict;
        while (check.step() == SQLITE_ROW) {
            verdict += verdict.empty() ? check.text(0) : "; " + check.text(0);
        }
        if (check.code() != SQLITE_DONE) {
            return failWith(check);
        }
        if (verdict != "ok") {
            return fail(Status::Damaged, "integrity check: " + verdictLine(verdict));
        }
    }
    std::vector<std::string> tables;
    {
        SqliteStatement list(db_, "SELECT name FROM sqlite_schema WHERE type = 'table'");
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
    const std::string table = layout.table;
    tableFound_ = std::find(tables.begin(), tables.end(), table) != tables.end();
    if (!tables.empty() && !tableFound_) {
        std::string names;
        for (const std::string& name : tables) {
            names += names.empty() ? name : ", " + name;
        }
        return fail(Status::Damaged, "it holds no " + table + " table, only " +
                                         Log::printable(names, kMaxReasonBytes));
    }
    if (tableFound_) {
        SqliteStatement columns(db_,
                                "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1)");
        columns.bindText(1, table);
        std::size_t count = 0;
        bool shapeOk = true;
        while (columns.step() == SQLITE_ROW) {
            if (count < layout.columns.size()) {
                const Column& wanted = layout.columns[count];
                shapeOk = shapeOk && columns.text(0) == wanted.name &&
                          equalsIgnoringCase(columns.text(1), wanted.type) &&
                          matches(wanted.notNull, columns.integer(2)) &&
                          matches(wanted.primaryKey, columns.integer(3));
            }
            ++count;
        }
        if (columns.code() != SQLITE_DONE) {
            return failWith(columns);
        }
        if (!shapeOk || count != layout.columns.size()) {
            return fail(Status::Damaged,
                        "its " + table + " table does not have the expected columns");
        }
    }
    return Status::Ok;
}

SqliteFile::Status SqliteFile::useWal(Sync sync, std::string& reason) {
    SqliteStatement wal(db_, "PRAGMA journal_mode = WAL");
    if (wal.step() != SQLITE_ROW) {
        reason = wal.error();
        return classify(wal.code());
    }
    if (!equalsIgnoringCase(wal.text(0), "wal")) {
        reason = "cannot use a WAL journal (the journal mode stays " + wal.text(0) + ")";
        return Status::Unavailable;
    }
    SqliteStatement synchronous(
        db_, sync == Sync::Full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
    if (synchronous.step() != SQLITE_DONE) {
        reason = synchronous.error();
        return classify(synchronous.code());
    }
    return Status::Ok;
}

int SqliteFile::execScript(const char* sql, std::string& why) {
    int code = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        why = describe(db_, code);
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    return code;
}

void SqliteFile::checksPassed() {
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
}

bool SqliteFile::openInMemory() {
    close();
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        close();
        return false;
    }
    return true;
}

bool SqliteFile::openSnapshot(const fs::path& file) {
    close();
    // immutable=1 is what takes no locks and writes no -shm file.
    const std::string uri = "file:" + uriPath(file) + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    return true;
}

void SqliteFile::close() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

}  // namespace platform
