#include "platform/analytics/AnalyticsSink.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// SQLite keeps a database's state in these files beside it: a copy moved aside takes them along,
// and a new file must never start next to a stale one (SQLite would replay an old WAL into it).
constexpr std::array<std::string_view, 3> kSideSuffixes = {"-wal", "-shm", "-journal"};

// The columns of our table, in order: name and declared type.
constexpr std::array<std::pair<const char*, const char*>, 6> kColumns = {{
    {"id", "INTEGER"},
    {"time", "TEXT"},
    {"source", "TEXT"},
    {"name", "TEXT"},
    {"params", "TEXT"},
    {"screen", "TEXT"},
}};

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, time TEXT, source TEXT, "
    "name TEXT, params TEXT, screen TEXT);"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(AnalyticsSink::kFormatVersion == 1, "kCreateSchema writes the format version");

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
    // The file system cannot rename without replacing: check first instead.
#endif
    if (nameTaken(to)) {
        return EEXIST;
    }
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string localStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(millis));
    return text;
}

struct MovedAside {
    bool ok = false;
    fs::path target;
    std::string failure;  // why it could not be moved, for the log line
};

// Moves a damaged file and its side files to the first free `<name>.damaged-<time>[-N]`.
MovedAside moveAside(const fs::path& file) {
    const std::string base = file.filename().string() + ".damaged-" + localStamp();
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
            return {false, {}, std::strerror(err)};
        }
        for (std::string_view suffix : kSideSuffixes) {
            const fs::path side = withSuffix(file, suffix);
            if (!nameTaken(side)) {
                continue;
            }
            err = renameNoReplace(side, withSuffix(target, suffix));
            if (err != 0) {
                return {false, target,
                        "its " + side.filename().string() + " file cannot follow it (" +
                            std::strerror(err) + ")"};
            }
        }
        return {true, target, {}};
    }
    return {false, {}, "every name for the copy is taken"};
}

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

// SQLite says only "unable to open database file"; the same open call names the reason.
std::string whyCannotOpen(const fs::path& file, std::string fallback) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        ::close(fd);
        return fallback;
    }
    return std::strerror(errno);
}

// One statement, finalised on scope exit.
class Query {
public:
    Query(sqlite3* db, const char* sql) : db_(db) {
        code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void bind(int index, std::string_view text) {
        if (code_ == SQLITE_OK) {
            sqlite3_bind_text(stmt_, index, text.data() != nullptr ? text.data() : "",
                              static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
    }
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

bool sameSource(std::string_view wanted, const std::string& source) {
    return wanted.empty() || source == wanted;
}

}  // namespace

std::unique_ptr<AnalyticsSink> AnalyticsSink::open(const fs::path& folder) {
    std::unique_ptr<AnalyticsSink> sink(new AnalyticsSink());
    const std::string memoryNote = "; events are kept in memory for this run";
    if (folder.empty()) {
        sink->connectInMemory();
        Log::info("ANALYTICS: no data folder" + memoryNote);
        return sink;
    }
    // Absolute, so SQLite never reads the name as one of its special forms (":memory:", URIs).
    std::error_code ec;
    fs::path file = folder / kFileName;
    fs::path absolute = fs::absolute(file, ec);
    sink->file_ = ec ? file : absolute;
    const std::string shown = sink->file_.string();

    std::string reason;
    OpenStatus status = sink->connectPatiently(reason);
    if (status == OpenStatus::Ok) {
        return sink;
    }
    if (status == OpenStatus::Damaged) {
        MovedAside moved = moveAside(sink->file_);
        if (!moved.ok) {
            sink->connectInMemory();
            Log::error("ANALYTICS: the sink " + shown + " is damaged (" + reason +
                       ") and cannot be moved aside (" + moved.failure +
                       "), so it is left as it is" + memoryNote);
            return sink;
        }
        std::string again;
        if (sink->connectPatiently(again) != OpenStatus::Ok) {
            sink->connectInMemory();
            Log::error("ANALYTICS: the sink " + shown + " is damaged (" + reason +
                       "); moved it aside to " + moved.target.string() +
                       ", but a new one cannot be created (" + again + ")" + memoryNote);
            return sink;
        }
        Log::error("ANALYTICS: the sink " + shown + " is damaged (" + reason +
                   "); moved it aside to " + moved.target.string() + " and started a new one");
        return sink;
    }
    sink->connectInMemory();
    Log::error("ANALYTICS: cannot open the sink " + shown + ": " + reason + memoryNote);
    return sink;
}

AnalyticsSink::~AnalyticsSink() {
    if (db_ != nullptr && !waiting_.empty()) {
        const std::size_t count = waiting_.size();
        if (!flushWaiting()) {
            Log::error("ANALYTICS: " + std::to_string(count) + " events could not be saved to " +
                       file_.string() + " before closing and are lost");
        }
    }
    disconnect();
}

AnalyticsSink::OpenStatus AnalyticsSink::classify(int code) {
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

// Two game processes starting at once can each hold a lock the other needs; SQLite then answers
// "locked" at once instead of waiting, so the open is tried again for a short while.
AnalyticsSink::OpenStatus AnalyticsSink::connectPatiently(std::string& reason) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    for (;;) {
        OpenStatus status = connect(reason);
        if (status != OpenStatus::Busy) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return OpenStatus::Unavailable;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

AnalyticsSink::OpenStatus AnalyticsSink::connect(std::string& reason) {
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int code = sqlite3_open_v2(file_.c_str(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        reason = whyCannotOpen(file_, describe(db_, code));
        disconnect();
        return OpenStatus::Unavailable;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has passed its checks, closing must not checkpoint: that would fold a
    // damaged file's WAL into it and change the copy that gets moved aside.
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
    {
        // Reads every page once; a file that is not a database or has broken pages shows here.
        Query check(db_, "PRAGMA quick_check(3)");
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
    const bool hasEvents = std::find(tables.begin(), tables.end(), "events") != tables.end();
    if (!tables.empty() && !hasEvents) {
        std::string names;
        for (const std::string& name : tables) {
            names += names.empty() ? name : ", " + name;
        }
        return fail(OpenStatus::Damaged, "it holds no events table, only " + names);
    }
    if (hasEvents) {
        Query columns(db_, "PRAGMA table_info(events)");
        std::size_t count = 0;
        bool shapeOk = true;
        while (columns.step() == SQLITE_ROW) {
            if (count < kColumns.size()) {
                shapeOk = shapeOk && columns.text(1) == kColumns[count].first &&
                          ::strcasecmp(columns.text(2).c_str(), kColumns[count].second) == 0;
            }
            ++count;
        }
        if (columns.code() != SQLITE_DONE) {
            return failWith(columns);
        }
        if (!shapeOk || count != kColumns.size()) {
            return fail(OpenStatus::Damaged, "its events table does not have the expected columns");
        }
    }
    {
        Query wal(db_, "PRAGMA journal_mode = WAL");
        if (wal.step() != SQLITE_ROW) {
            return failWith(wal);
        }
        if (::strcasecmp(wal.text(0).c_str(), "wal") != 0) {
            return fail(OpenStatus::Unavailable,
                        "cannot use a WAL journal (the journal mode stays " + wal.text(0) + ")");
        }
    }
    {
        // Analytics can lose the last events in a power cut; it must not cost a disk flush per
        // button press.
        Query sync(db_, "PRAGMA synchronous = NORMAL");
        if (sync.step() != SQLITE_DONE) {
            return failWith(sync);
        }
    }
    std::string why;
    if (!createSchemaAndStatements(why)) {
        code = sqlite3_errcode(db_);
        return fail(classify(code), why);
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    persistent_ = true;
    return OpenStatus::Ok;
}

bool AnalyticsSink::connectInMemory() {
    disconnect();
    persistent_ = false;
    file_.clear();
    std::string why;
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        !createSchemaAndStatements(why)) {
        // Only when the process is out of memory; events then wait in the queue below.
        disconnect();
        return false;
    }
    return true;
}

bool AnalyticsSink::createSchemaAndStatements(std::string& reason) {
    if (sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        reason = "cannot create the table: " + describe(db_, sqlite3_errcode(db_));
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    }
    if (sqlite3_prepare_v3(db_,
                           "INSERT INTO events(time, source, name, params, screen) "
                           "VALUES(?1, ?2, ?3, ?4, ?5)",
                           -1, SQLITE_PREPARE_PERSISTENT, &insert_, nullptr) != SQLITE_OK) {
        reason = describe(db_, sqlite3_errcode(db_));
        return false;
    }
    return true;
}

void AnalyticsSink::disconnect() {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

int AnalyticsSink::insert(const Event& event) {
    if (insert_ == nullptr) {
        return SQLITE_CANTOPEN;
    }
    auto bind = [this](int index, const std::string& text) {
        sqlite3_bind_text(insert_, index, text.c_str(), static_cast<int>(text.size()),
                          SQLITE_STATIC);
    };
    bind(1, event.time);
    bind(2, event.source);
    bind(3, event.name);
    bind(4, event.params);
    if (event.screen.empty()) {
        sqlite3_bind_null(insert_, 5);
    } else {
        bind(5, event.screen);
    }
    int code = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    return code;
}

void AnalyticsSink::write(std::string_view source, std::string_view name, std::string_view params,
                          std::string_view screen) {
    Event event{utcNow(), std::string(source), std::string(name), std::string(params),
                std::string(screen)};
    // Older events go first, so the file keeps the order they happened in.
    if (!waiting_.empty() && !flushWaiting()) {
        keepWaiting(std::move(event));
        return;
    }
    int code = insert(event);
    if (code != SQLITE_DONE) {
        keepWaiting(std::move(event));
        writeFailed(code);
    }
}

bool AnalyticsSink::flushWaiting() {
    if (db_ == nullptr) {
        return false;
    }
    int code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                   ? SQLITE_DONE
                   : sqlite3_errcode(db_);
    for (const Event& event : waiting_) {
        if (code != SQLITE_DONE) {
            break;
        }
        code = insert(event);
    }
    if (code == SQLITE_DONE &&
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        code = sqlite3_errcode(db_);
    }
    if (code != SQLITE_DONE) {
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        writeFailed(code);
        return false;
    }
    const std::size_t saved = waiting_.size();
    waiting_.clear();
    if (failing_) {
        failing_ = false;
        overflowLogged_ = false;
        Log::info("ANALYTICS: writing to " + file_.string() + " works again; " +
                  std::to_string(saved) + " waiting events are saved");
    }
    return true;
}

void AnalyticsSink::keepWaiting(Event event) {
    if (waiting_.size() >= kMaxWaiting) {
        waiting_.pop_front();
        if (!overflowLogged_) {
            overflowLogged_ = true;
            Log::warning("ANALYTICS: more than " + std::to_string(kMaxWaiting) +
                         " events wait for " + file_.string() + "; the oldest are dropped");
        }
    }
    waiting_.push_back(std::move(event));
}

void AnalyticsSink::writeFailed(int code) {
    if (failing_) {
        return;  // one line per outage, not one per event
    }
    failing_ = true;
    Log::error("ANALYTICS: cannot write to " + file_.string() + ": " + sqlite3_errstr(code) +
               "; events wait in memory and later writes retry them");
}

std::size_t AnalyticsSink::removeSource(std::string_view source) {
    std::size_t removed = 0;
    if (db_ != nullptr) {
        Query remove(db_, "DELETE FROM events WHERE source = ?1");
        remove.bind(1, source);
        if (remove.step() == SQLITE_DONE) {
            removed = static_cast<std::size_t>(sqlite3_changes(db_));
        } else {
            Log::error("ANALYTICS: cannot delete the " + std::string(source) + " events from " +
                       (file_.empty() ? std::string("memory") : file_.string()) + ": " +
                       remove.error());
        }
    }
    const std::size_t before = waiting_.size();
    std::erase_if(waiting_, [&](const Event& e) { return e.source == source; });
    return removed + (before - waiting_.size());
}

std::vector<AnalyticsRow> AnalyticsSink::rows(std::string_view source) const {
    std::vector<AnalyticsRow> out;
    if (db_ != nullptr) {
        Query select(db_, source.empty()
                              ? "SELECT id, time, source, name, params, screen FROM events "
                                "ORDER BY id"
                              : "SELECT id, time, source, name, params, screen FROM events "
                                "WHERE source = ?1 ORDER BY id");
        if (!source.empty()) {
            select.bind(1, source);
        }
        while (select.step() == SQLITE_ROW) {
            out.push_back(AnalyticsRow{sqlite3_column_int64(select.get(), 0), select.text(1),
                                       select.text(2), select.text(3), select.text(4),
                                       select.text(5)});
        }
    }
    for (const Event& e : waiting_) {
        if (sameSource(source, e.source)) {
            out.push_back(AnalyticsRow{0, e.time, e.source, e.name, e.params, e.screen});
        }
    }
    return out;
}

bool AnalyticsSink::contains(std::string_view name, std::string_view source) const {
    if (db_ != nullptr) {
        Query select(db_, source.empty()
                              ? "SELECT 1 FROM events WHERE name = ?1 LIMIT 1"
                              : "SELECT 1 FROM events WHERE name = ?1 AND source = ?2 LIMIT 1");
        select.bind(1, name);
        if (!source.empty()) {
            select.bind(2, source);
        }
        if (select.step() == SQLITE_ROW) {
            return true;
        }
    }
    return std::any_of(waiting_.begin(), waiting_.end(), [&](const Event& e) {
        return e.name == name && sameSource(source, e.source);
    });
}

}  // namespace platform
