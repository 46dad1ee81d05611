#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/AnalyticsTypes.h"
#include "platform/store/SqliteFile.h"
#include "platform/store/SqliteStatement.h"

namespace platform {

/// Where both analytics services put their events: one SQLite file `analytics.db` in the data
/// folder (WAL journal), table
/// `events(id INTEGER PRIMARY KEY, time TEXT, source TEXT, name TEXT, params TEXT, screen TEXT)`
/// with `params` a JSON object. Every value goes in as a bound parameter.
///
/// One insert per event, without waiting for the disk to confirm (synchronous NORMAL): about
/// a few tens of microseconds, cheap enough for the main thread at button presses. A crash may
/// lose the last events; it never damages the file. Main thread only.
class AnalyticsSink {
public:
    static constexpr std::string_view kFileName = "analytics.db";
    /// Written to `PRAGMA user_version`.
    static constexpr int kFormatVersion = 1;
    /// Events kept in memory while the file refuses writes; beyond this the oldest go.
    static constexpr std::size_t kMaxWaiting = 10000;
    /// How long a write waits for another process holding the file; short, as it stalls a frame.
    static constexpr int kBusyTimeoutMs = 50;

    /// Opens `folder`/analytics.db, creating it when missing. Always returns a working sink:
    /// - an empty `folder` (no data folder for this run) gives a database in memory;
    /// - a file that cannot be opened (a folder in its place, an unwritable folder) gives a
    ///   database in memory and leaves the file alone;
    /// - a damaged file (not a database, corrupt pages, tables that are not ours) is moved aside
    ///   to `analytics.db.damaged-YYYYmmdd-HHMMSS[-N]` with its -wal and -shm files, never
    ///   overwritten, and a new file starts in its place.
    /// Each of these logs exactly one line starting with "ANALYTICS: ".
    static std::unique_ptr<AnalyticsSink> open(const std::filesystem::path& folder);

    /// Retries events that are still waiting, then closes the file.
    ~AnalyticsSink();
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    /// Appends one event, stamped with the current UTC time. `params` is JSON text; an empty
    /// `screen` is stored as NULL. When the file refuses the write the event waits in memory
    /// (one error line for the whole outage) and goes in with a later write.
    void write(std::string_view source, std::string_view name, std::string_view params,
               std::string_view screen);

    /// Deletes every event of `source`, waiting ones included; returns how many went.
    std::size_t removeSource(std::string_view source);

    /// Stored events of `source` (every source when empty) in the order they were written, then
    /// any still waiting in memory.
    std::vector<AnalyticsRow> rows(std::string_view source = {}) const;
    /// Whether an event named `name` (of `source`, when given) was stored or is waiting.
    bool contains(std::string_view name, std::string_view source = {}) const;

    /// False when the events live in memory for this run only.
    bool persistent() const { return persistent_; }
    /// The file, absolute; empty when there is none.
    const std::filesystem::path& file() const { return file_; }
    /// Events waiting in memory for the file to take them.
    std::size_t waiting() const { return waiting_.size(); }

private:
    using OpenStatus = SqliteFile::Status;

    struct Event {
        std::string time;
        std::string source;
        std::string name;
        std::string params;
        std::string screen;
    };

    AnalyticsSink() = default;

    OpenStatus connectPatiently(std::string& reason);
    OpenStatus connect(std::string& reason);
    bool connectInMemory();
    bool createSchemaAndStatements(std::string& reason);
    void disconnect();

    int insert(const Event& event);
    bool flushWaiting();
    void keepWaiting(Event event);
    void writeFailed(int code);

    std::filesystem::path file_;
    bool persistent_ = false;
    SqliteFile db_;
    SqliteStatement insert_;
    std::deque<Event> waiting_;
    bool failing_ = false;         // an error is logged and no write has worked since
    bool overflowLogged_ = false;  // the "oldest are dropped" line of this outage is written
};

}  // namespace platform
