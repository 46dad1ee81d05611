#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/store/SqliteFile.h"
#include "platform/store/SqliteStatement.h"

namespace platform {

/// The game's persistent integers by string key (progress, unlocks, settings), in one SQLite file
/// in the data folder. Reads come from a copy in memory that mirrors the table, so they cost a
/// hash lookup; each write goes to the database before it returns (WAL journal, synchronous
/// FULL), so a crash or a kill right after a write loses nothing. The database stays the truth:
/// the copy is loaded from it at open and changed only together with it.
///
/// Main thread only. Two processes may have the same file open: SQLite serialises their writes
/// (each waits up to kBusyTimeoutMs for the other), but each process reads its own copy, so a
/// value the other process writes later is seen at the next open.
class Prefs {
public:
    /// Written to `PRAGMA user_version`; a store from a newer game with the same table shape is
    /// still read.
    static constexpr int kFormatVersion = 1;
    static constexpr int kBusyTimeoutMs = 1000;

    /// Opens the store at `file`, creating it when missing. Always returns a working store:
    /// - a damaged file (not a database, corrupt pages, a table of the wrong shape) is moved
    ///   aside to `<name>.damaged-YYYYmmdd-HHMMSS` (a counter is added when that is taken),
    ///   together with its -wal and -shm files, never overwritten or deleted, and a new empty
    ///   store takes its place;
    /// - a file that cannot be opened or created (unwritable folder, a path through a regular
    ///   file) leaves the store in memory for this run: reads and writes work, nothing persists
    ///   (persistent() is false). Values the file holds are read into memory when it can
    ///   still be read, so the player keeps their progress for the run.
    /// Each of these logs one error line starting with "PREFS: " (the memory-only case adds a
    /// warning); `error`, when given, receives the error lines joined by newlines, or stays
    /// empty when the store opened cleanly.
    static std::unique_ptr<Prefs> open(const std::filesystem::path& file,
                                       std::string* error = nullptr);

    /// A store that lives in memory only, for runs without a data folder and for tools. Logs
    /// nothing.
    static std::unique_ptr<Prefs> openInMemory();

    /// Retries changes that earlier writes could not save, then closes the file.
    ~Prefs();

    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    /// The value stored under `key`, or `fallback` when there is none. No database access.
    int getInt(std::string_view key, int fallback = 0) const;

    /// Stores `value` under `key`; durable on disk when this returns. When the disk refuses the
    /// write (full, read-only, locked by another process past the busy timeout) the value is
    /// kept in memory, one error line is logged for the whole outage, and later writes retry it.
    void setInt(std::string_view key, int value);

    bool hasKey(std::string_view key) const;

    /// Removes `key`; durable like setInt. Removing a missing key is not an error.
    void deleteKey(std::string_view key);

    /// Removes every key. For tests and tools: the game itself never wipes the player's data.
    void deleteAll();

    /// Every key and value, sorted by key, for a debug dump.
    std::vector<std::pair<std::string, int>> all() const;

    /// False when the store runs in memory only and nothing will be saved.
    bool persistent() const { return db_.isOpen(); }

    /// The file given to open(), made absolute; empty for openInMemory().
    const std::filesystem::path& file() const { return file_; }

private:
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    template <typename T>
    using KeyMap = std::unordered_map<std::string, T, KeyHash, std::equal_to<>>;

    using OpenStatus = SqliteFile::Status;

    explicit Prefs(std::filesystem::path file) : file_(std::move(file)) {}

    OpenStatus connectPatiently(std::string& reason, std::vector<std::string>& errors);
    OpenStatus connect(std::string& reason, std::vector<std::string>& errors);
    OpenStatus prepareStatements(std::string& reason);
    OpenStatus loadValues(std::string& reason, std::vector<std::string>& errors);
    void disconnect();
    // Fills the copy in memory from a store that can be read but not written; returns how many
    // values it found.
    std::size_t readSavedCopy();

    // Writes one change (nullopt removes the key) together with any changes still waiting from
    // failed writes, so the database ends up holding what the game last asked for.
    void persist(std::string_view key, std::optional<int> value);
    bool flushPending();
    int applyChange(std::string_view key, std::optional<int> value);
    void writeFailed(int code);

    std::filesystem::path file_;
    KeyMap<int> values_;

    SqliteFile db_;
    SqliteStatement upsert_;
    SqliteStatement remove_;
    SqliteStatement removeAll_;
    SqliteStatement begin_;
    SqliteStatement commit_;
    SqliteStatement rollback_;

    // Changes the database has not taken yet, after a failed write; nullopt is a removal.
    // pendingClear_ means "remove everything" comes before them.
    KeyMap<std::optional<int>> pending_;
    bool pendingClear_ = false;
    bool failing_ = false;  // an error is logged and no write has succeeded since
};

}  // namespace platform
