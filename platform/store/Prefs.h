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

#include "platform/store/PrefsBackup.h"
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
    /// - a store that was damaged (and moved aside) or is missing while a backup of it exists
    ///   is restored from the newest good backup (see PrefsBackup), and startupNotice() tells
    ///   the player so; with no good backup a damaged store starts empty, and says that.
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

    /// Makes the store hold exactly `values` (an import), in one transaction: either every
    /// value is saved or nothing changes. False with `error` when the store cannot be written.
    bool replaceAll(const std::vector<std::pair<std::string, int>>& values, std::string& error);

    /// A line for the player about what open() had to do to the store ("Your progress was
    /// restored from 2026-12-24 14:05"); empty when it opened as it was.
    const std::string& startupNotice() const { return startupNotice_; }

    /// Writes a backup copy when a value changed since the last one. The engine calls it at the
    /// end of each frame, so the writes of one won level or purchase make one copy; a frame
    /// without changes costs a flag test.
    void backupIfChanged();
    /// At a clean exit: a copy when anything changed, or when no good copy exists yet.
    void backupOnExit();
    /// A copy now. False with `error` when it cannot be written (the store itself is saved
    /// all the same).
    bool backupNow(std::string& error);
    /// Where the copies go; nullptr for a store in memory.
    const PrefsBackup* backup() const { return backup_ ? &*backup_ : nullptr; }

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
    // Puts the newest good backup into the freshly made, empty store; `what` says what became
    // of the store ("missing", "damaged (...); moved it aside to ..."). Quiet when a missing
    // store has no backup either: that is a first run.
    void restoreFromBackup(const std::string& what, bool damaged, std::vector<std::string>& errors);
    bool writeAll(const std::vector<std::pair<std::string, int>>& values, std::string& error);

    // Writes one change (nullopt removes the key) together with any changes still waiting from
    // failed writes, so the database ends up holding what the game last asked for.
    void persist(std::string_view key, std::optional<int> value);
    bool flushPending();
    // One transaction that writes `changes` (key and value pairs; a value of nullopt removes
    // the key), after removing every key first when `clearFirst`. On failure nothing of it
    // stays (it is rolled back) and `error`, when given, says why. Returns SQLite's code:
    // SQLITE_DONE when it went through.
    template <class Changes>
    int writeTransaction(bool clearFirst, const Changes& changes, std::string* error);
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

    std::optional<PrefsBackup> backup_;
    bool changedSinceBackup_ = false;
    bool backupFailing_ = false;  // a backup failure is logged and none has worked since
    bool backupTaken_ = false;
    bool createdTable_ = false;  // the last connect found no table and made it
    std::string startupNotice_;
};

}  // namespace platform
