/*
 * Stores analytics events in a SQLite file, or in a database in memory when the file cannot be
 * used. open() picks between the two. From then on write() inserts one row per event; when that
 * fails, the event joins waiting_, and the next write() first pushes the whole queue through
 * flushWaiting() in one transaction. So a waiting event is newer than the ones this sink has
 * stored, and rows() and contains() look in the table first and in the queue after it. failing_
 * and overflowLogged_ keep an outage from filling the log.
 */
#include "platform/analytics/AnalyticsSink.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using MovedAside = SqliteFile::MovedAside;

// The columns of our table, in order: name and declared type.
constexpr std::array<SqliteFile::Column, 6> kColumns = {{
    {"id", "INTEGER"},
    {"time", "TEXT"},
    {"source", "TEXT"},
    {"name", "TEXT"},
    {"params", "TEXT"},
    {"screen", "TEXT"},
}};
// The quick check, because the file grows with every event while it is read at each start.
constexpr SqliteFile::Layout kLayout{"events", kColumns, SqliteFile::Layout::Check::Quick};

// Runs at every connect, on a new file and an old one alike, so the table is created only if it is
// not there yet. The transaction commits the table and the version together, and IMMEDIATE takes
// the write lock at its start instead of at the first change.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, time TEXT, source TEXT, "
    "name TEXT, params TEXT, screen TEXT);"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(AnalyticsSink::kFormatVersion == 1, "kCreateSchema writes the format version");

// How long opening keeps trying while another game process holds a lock it needs.
constexpr std::chrono::milliseconds kOpenRetryWindow{1000};

std::string utcNow() {
    using namespace std::chrono;
    // Both parts come from one reading of the clock, so the milliseconds belong to the second
    // beside them: 1700000000123 ms since the epoch ends in ":20.123Z".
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

// Why a damaged file is still in its place, for "cannot be moved aside (...)".
std::string notMoved(const MovedAside& moved) {
    if (moved.outcome == MovedAside::Outcome::SideFileStayed) {
        return "its " + moved.sideFile + " file cannot follow it (" + moved.why() + ")";
    }
    return moved.why();
}

// Applies to waiting events the same rule the SQL in rows() and contains() applies to stored ones:
// an empty source matches all.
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
    sink->file_ = SqliteFile::absolutePath(folder / kFileName);
    // Kept as a copy, because connectInMemory() clears file_ and the log lines after it still name
    // the path.
    const std::string shown = sink->file_.string();

    std::string reason;
    OpenStatus status = sink->connectPatiently(reason);
    if (status == OpenStatus::Ok) {
        return sink;
    }
    // Only this status moves the file. Every other failure goes to the last lines, which leave it
    // in place and use memory.
    if (status == OpenStatus::Damaged) {
        MovedAside moved = SqliteFile::moveAside(sink->file_);
        if (moved.outcome != MovedAside::Outcome::Moved) {
            sink->connectInMemory();
            Log::error("ANALYTICS: the sink " + shown + " is damaged (" + reason +
                       ") and cannot be moved aside (" + notMoved(moved) +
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
    if (db_.isOpen() && !waiting_.empty()) {
        const std::size_t count = waiting_.size();
        if (!flushWaiting()) {
            Log::error("ANALYTICS: " + std::to_string(count) + " events could not be saved to " +
                       file_.string() + " before closing and are lost");
        }
    }
    disconnect();
}

// Two game processes starting at once can each hold a lock the other needs, so the open is
// tried again for a short while.
AnalyticsSink::OpenStatus AnalyticsSink::connectPatiently(std::string& reason) {
    // Each try runs connect() from the start. This works because connect() closes the connection
    // when a later step fails, so no half-made one is carried into the next try.
    return SqliteFile::retryWhileBusy(kOpenRetryWindow, [&] { return connect(reason); });
}

AnalyticsSink::OpenStatus AnalyticsSink::connect(std::string& reason) {
    OpenStatus status = db_.open(file_, kBusyTimeoutMs, kLayout, reason);
    if (status != OpenStatus::Ok) {
        return status;
    }
    // Analytics can lose the last events in a power cut; it must not cost a disk flush per
    // button press.
    status = db_.useWal(SqliteFile::Sync::Normal, reason);
    if (status != OpenStatus::Ok) {
        disconnect();
        return status;
    }
    if (!createSchemaAndStatements(reason)) {
        // The error code lives in the connection, so it is read before disconnect() closes it.
        status = SqliteFile::classify(sqlite3_errcode(db_.handle()));
        disconnect();
        return status;
    }
    db_.checksPassed();
    persistent_ = true;
    return OpenStatus::Ok;
}

// Replaces whatever connection there was and forgets the path, so file() is empty from here on.
// open() does not look at the result: without a database, insert() returns SQLITE_CANTOPEN, and
// write() puts the event in the queue.
bool AnalyticsSink::connectInMemory() {
    disconnect();
    persistent_ = false;
    file_.clear();
    std::string why;
    if (!db_.openInMemory() || !createSchemaAndStatements(why)) {
        // Only when the process is out of memory; events then wait in the queue below.
        disconnect();
        return false;
    }
    return true;
}

bool AnalyticsSink::createSchemaAndStatements(std::string& reason) {
    std::string why;
    if (db_.execScript(kCreateSchema, why) != SQLITE_OK) {
        reason = "cannot create the table: " + why;
        return false;
    }
    // Prepared after the script, because SQLite looks the table up when it compiles the statement.
    // id is not among the columns, so SQLite numbers the rows itself, and ORDER BY id in rows()
    // gives the order of writing.
    insert_ = SqliteStatement(db_.handle(),
                              "INSERT INTO events(time, source, name, params, screen) "
                              "VALUES(?1, ?2, ?3, ?4, ?5)",
                              SqliteStatement::Lifetime::Reused);
    if (insert_.code() != SQLITE_OK) {
        reason = insert_.error();
        return false;
    }
    return true;
}

void AnalyticsSink::disconnect() {
    // The statement goes first, as SQLite cannot finish closing a connection that still has one.
    // connectInMemory() calls this again after a failed connect(), so it has to work with nothing
    // open.
    insert_ = SqliteStatement();
    db_.close();
}

int AnalyticsSink::insert(const Event& event) {
    if (!insert_.prepared()) {
        return SQLITE_CANTOPEN;
    }
    insert_.bindTextInPlace(1, event.time);
    insert_.bindTextInPlace(2, event.source);
    insert_.bindTextInPlace(3, event.name);
    insert_.bindTextInPlace(4, event.params);
    if (event.screen.empty()) {
        insert_.bindNull(5);
    } else {
        insert_.bindTextInPlace(5, event.screen);
    }
    int code = insert_.run();
    // Clears the values before returning, so that none of them outlasts the event, which the
    // caller may move or destroy next.
    insert_.clearBindings();
    return code;
}

void AnalyticsSink::write(std::string_view source, std::string_view name, std::string_view params,
                          std::string_view screen) {
    // Stamped before anything is tried, so an event that has to wait keeps the time it happened,
    // not the time it was saved.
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

// All waiting events go in or none do. With three waiting and the second refused, the loop stops,
// the rollback takes the first one out again, and all three stay queued; without the transaction a
// retry would store the first twice.
bool AnalyticsSink::flushWaiting() {
    if (!db_.isOpen()) {
        return false;
    }
    sqlite3* db = db_.handle();
    // A started transaction is turned into SQLITE_DONE, the value insert() gives on success, so
    // one variable carries the result through the loop to the commit.
    int code = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
                   ? SQLITE_DONE
                   : sqlite3_errcode(db);
    for (const Event& event : waiting_) {
        if (code != SQLITE_DONE) {
            break;
        }
        code = insert(event);
    }
    if (code == SQLITE_DONE && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        code = sqlite3_errcode(db);
    }
    if (code != SQLITE_DONE) {
        // SQLite ends the transaction itself on some errors, such as a full disk, and there is
        // none when BEGIN failed; autocommit is 0 only while one is open. code was taken earlier,
        // as the rollback replaces the error held by the connection.
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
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
    // At 10000 the oldest leaves before the new one enters, so the queue stays at 10000.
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

// An empty source is not a wildcard here, unlike in rows(). The queue is cleaned even when the
// DELETE fails, and the result then counts the queued events alone. With 5 rows deleted and the
// queue going from 3 to 1, it returns 7.
std::size_t AnalyticsSink::removeSource(std::string_view source) {
    std::size_t removed = 0;
    if (db_.isOpen()) {
        SqliteStatement remove(db_.handle(), "DELETE FROM events WHERE source = ?1");
        remove.bindText(1, source);
        if (remove.step() == SQLITE_DONE) {
            removed = static_cast<std::size_t>(sqlite3_changes(db_.handle()));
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
    if (db_.isOpen()) {
        SqliteStatement select(db_.handle(),
                               source.empty()
                                   ? "SELECT id, time, source, name, params, screen FROM events "
                                     "ORDER BY id"
                                   : "SELECT id, time, source, name, params, screen FROM events "
                                     "WHERE source = ?1 ORDER BY id");
        if (!source.empty()) {
            select.bindText(1, source);
        }
        while (select.step() == SQLITE_ROW) {
            out.push_back(AnalyticsRow{select.integer64(0), select.text(1), select.text(2),
                                       select.text(3), select.text(4), select.text(5)});
        }
    }
    for (const Event& e : waiting_) {
        if (sameSource(source, e.source)) {
            // A waiting event has no row yet, so its id is 0; SQLite's own numbering starts at 1.
            out.push_back(AnalyticsRow{0, e.time, e.source, e.name, e.params, e.screen});
        }
    }
    return out;
}

bool AnalyticsSink::contains(std::string_view name, std::string_view source) const {
    if (db_.isOpen()) {
        SqliteStatement select(
            db_.handle(), source.empty()
                              ? "SELECT 1 FROM events WHERE name = ?1 LIMIT 1"
                              : "SELECT 1 FROM events WHERE name = ?1 AND source = ?2 LIMIT 1");
        select.bindText(1, name);
        if (!source.empty()) {
            select.bindText(2, source);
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
