/*
 * Reads the stored events of a sink that another process may be writing, and reports what it
 * cannot read as lines of text. When a -wal file with content lies beside the sink, both are
 * copied to a temporary folder and opened there with write access; otherwise, or if that does not
 * work, the file is read on its own as a snapshot. readFrom() runs the same checks on either
 * connection, and its damaged flag tells read() whether the copy's rows can be returned or the
 * file has to be read alone.
 */
#include "platform/analytics/AnalyticsSinkReader.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/analytics/AnalyticsSink.h"
#include "platform/core/Log.h"
#include "platform/store/SqliteFile.h"
#include "platform/store/SqliteStatement.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 6> kColumns = {"id",   "time",   "source",
                                                 "name", "params", "screen"};

// Appends to the file name itself: analytics.db becomes analytics.db-wal, where operator/ would
// make a path below it.
fs::path withSuffix(const fs::path& path, const char* suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

// A private folder holding a copy of the sink and its -wal, removed again when it goes.
class PrivateCopy {
public:
    PrivateCopy() = default;
    ~PrivateCopy() {
        if (!folder_.empty()) {
            std::error_code ec;
            fs::remove_all(folder_, ec);
        }
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    bool make(const fs::path& file, const fs::path& wal, std::string& why) {
        std::error_code ec;
        fs::path temp = fs::temp_directory_path(ec);
        if (ec) {
            why = "no temporary folder: " + ec.message();
            return false;
        }
        std::string pattern = (temp / "moto-pursuit-report-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            why = "cannot make a temporary folder in " + temp.string();
            return false;
        }
        // mkdtemp has written the final name over the Xs in pattern. It is recorded before the
        // copying, so the destructor removes the folder even if a copy fails half-way.
        folder_ = pattern;
        copy_ = folder_ / AnalyticsSink::kFileName;
        // The second copy has to be named after the first, because SQLite looks for the log at the
        // database's own path plus -wal.
        if (!fs::copy_file(file, copy_, ec) || !fs::copy_file(wal, withSuffix(copy_, "-wal"), ec)) {
            why = ec.message();
            return false;
        }
        return true;
    }
    const fs::path& file() const { return copy_; }

private:
    fs::path folder_;
    fs::path copy_;
};

// A plain read-write connection to the private copy: SQLite folds the copied -wal in as it
// opens it, which only a writer may do.
class CopyConnection {
public:
    // SQLite can hand back a connection even when opening fails; it must be closed too, and read()
    // asks it for the reason. A null one is ignored.
    ~CopyConnection() { sqlite3_close_v2(db_); }
    bool open(const fs::path& file) {
        return sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                               nullptr) == SQLITE_OK;
    }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// damaged is also set when the file cannot be read at all or has no usable table of events, as
// read() uses it to decide whether to drop a reading of the copy.
struct Reading {
    std::vector<AnalyticsRow> rows;
    std::vector<std::string> problems;
    bool damaged = false;  // the file failed its check or stopped reading part-way
};

// SQLite's integrity report spans lines and starts with a banner; a report line must not.
std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        out += (out.empty() ? "" : ", ") + n;
    }
    return out;
}

Reading readFrom(sqlite3* db, const std::string& shown) {
    Reading r;
    {
        SqliteStatement check(db, "PRAGMA quick_check(1)");
        // SQLite opens a file without reading it, so a file of some other kind is first noticed
        // here.
        const int code = check.step();
        if (code == SQLITE_NOTADB) {
            r.damaged = true;
            r.problems.push_back(shown + " is not an analytics sink: it is not a database");
            return r;
        }
        // The low byte is the primary code: SQLITE_CORRUPT_VTAB, 267, gives 11, which is
        // SQLITE_CORRUPT. Such a file goes on to the lines below, as some rows may still be
        // readable.
        if (code != SQLITE_ROW && (code & 0xFF) != SQLITE_CORRUPT) {
            // Not the file's fault: it cannot be opened or read here (permissions, I/O).
            r.damaged = true;
            r.problems.push_back(shown + " cannot be read: " + check.error());
            return r;
        }
        const std::string verdict = code == SQLITE_ROW ? check.text(0) : check.error();
        if (verdict != "ok") {
            // Whatever the check found, the rows before the damage may still read.
            r.damaged = true;
            r.problems.push_back(shown + " is damaged (" + SqliteFile::verdictLine(verdict) +
                                 "); the events that can still be read are shown");
        }
    }
    {
        SqliteStatement version(db, "PRAGMA user_version");
        // Not marked as damaged, so rows of a newer format are still returned if the columns
        // checked below are there.
        if (version.step() == SQLITE_ROW && version.integer(0) > AnalyticsSink::kFormatVersion) {
            r.problems.push_back(shown + " was written by a newer game (format " +
                                 std::to_string(version.integer(0)) + ", this one reads " +
                                 std::to_string(AnalyticsSink::kFormatVersion) +
                                 "); it is read as far as it matches");
        }
    }
    std::vector<std::string> columns;
    {
        SqliteStatement info(db, "SELECT name FROM pragma_table_info('events')");
        int code = info.step();
        for (; code == SQLITE_ROW; code = info.step()) {
            columns.push_back(info.text(0));
        }
        // A table that does not exist gives no rows and no error, so it passes here and is handled
        // below; an error means the columns could not be looked up at all.
        if (code != SQLITE_DONE) {
            r.damaged = true;
            r.problems.push_back(shown + ": no event can be read (" + info.error() + ")");
            return r;
        }
    }
    if (columns.empty()) {
        std::vector<std::string> tables;
        SqliteStatement list(db,
                             "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
        while (list.step() == SQLITE_ROW) {
            tables.push_back(list.text(0));
        }
        r.damaged = true;
        r.problems.push_back(
            shown + " holds no table of events" +
            (tables.empty()
                 ? std::string(" (it holds no tables at all)")
                 : " (its tables: " + Log::printable(joined(tables), Log::kMaxQuotedBytes) + ")"));
        return r;
    }
    std::vector<std::string> missing;
    // Extra columns are accepted. Missing ones are looked for before the SELECT, which would fail
    // as a whole on the first unknown name.
    for (const char* wanted : kColumns) {
        if (std::find(columns.begin(), columns.end(), wanted) == columns.end()) {
            missing.push_back(wanted);
        }
    }
    if (!missing.empty()) {
        r.damaged = true;
        r.problems.push_back(shown + ": its table of events lacks the columns " + joined(missing) +
                             " (it has " + Log::printable(joined(columns), Log::kMaxQuotedBytes) +
                             ")");
        return r;
    }
    SqliteStatement select(db,
                           "SELECT id, time, source, name, params, screen FROM events "
                           "ORDER BY id");
    int code = select.step();
    while (code == SQLITE_ROW) {
        r.rows.push_back(AnalyticsRow{select.integer64(0), select.text(1), select.text(2),
                                      select.text(3), select.text(4), select.text(5)});
        code = select.step();
    }
    // Rows read before the error stay in r.rows: a failure after 120 events keeps those 120 and
    // adds a line saying so.
    if (code != SQLITE_DONE) {
        r.damaged = true;
        r.problems.push_back(shown + ": reading stopped after " + std::to_string(r.rows.size()) +
                             " events (" + select.error() + ")");
    }
    return r;
}

}  // namespace

AnalyticsSinkReader::Contents AnalyticsSinkReader::read(const fs::path& folder) {
    Contents c;
    c.file = SqliteFile::absolutePath(folder / AnalyticsSink::kFileName);
    const std::string shown = c.file.string();
    std::error_code ec;
    const fs::file_status status = fs::status(c.file, ec);
    if (!fs::exists(status)) {
        return c;
    }
    c.found = true;
    if (!fs::is_regular_file(status)) {
        c.problems.push_back(shown + " is not a file, so no events can be read from it");
        return c;
    }

    const fs::path wal = withSuffix(c.file, "-wal");
    // A missing -wal sets ec, and the size returned then is the largest value of its type, so ec
    // is tested first.
    const std::uintmax_t walSize = fs::file_size(wal, ec);
    // Set only when the copy was read and found bad. The two branches that fail earlier write
    // their own line, so a second one is not added at the end.
    bool walLeftOut = false;
    if (!ec && walSize > 0) {
        // Declared in this order so that the connection, destroyed first, is closed before its
        // folder is removed.
        PrivateCopy copy;
        CopyConnection connection;
        std::string why;
        if (!copy.make(c.file, wal, why)) {
            c.problems.push_back(shown + ": the events still in its -wal file are left out, as " +
                                 "the file cannot be copied to read them (" + why + ")");
        } else if (!connection.open(copy.file())) {
            c.problems.push_back(shown + ": the events still in its -wal file are left out (" +
                                 SqliteFile::describe(connection.handle(), SQLITE_CANTOPEN) + ")");
        } else {
            Reading r = readFrom(connection.handle(), shown);
            // The game may write while the two files are copied, which can leave a copy that
            // does not hold together; the file on its own then says whether it is damaged.
            if (!r.damaged) {
                c.rows = std::move(r.rows);
                c.problems.insert(c.problems.end(), r.problems.begin(), r.problems.end());
                c.readUnsavedEvents = true;
                return c;
            }
            // Rows and problems of the bad copy are dropped, since the file is read again below
            // and reports its own.
            walLeftOut = true;
        }
    }

    SqliteFile snapshot;
    if (!snapshot.openSnapshot(c.file)) {
        c.problems.push_back(shown + " cannot be opened for reading");
        return c;
    }
    Reading r = readFrom(snapshot.handle(), shown);
    c.rows = std::move(r.rows);
    c.problems.insert(c.problems.end(), r.problems.begin(), r.problems.end());
    // r is now the reading of the file alone: if that went well, the trouble lay in combining it
    // with the -wal, and the line says so.
    if (walLeftOut) {
        c.problems.push_back(
            shown + ": the events still in its -wal file are left out, as " +
            (r.damaged ? "the file is damaged" : "they do not read together with the file"));
    }
    return c;
}

}  // namespace platform
