#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace platform {

/// Last-known-good copies of the prefs store, so that a store found damaged or missing at start
/// is restored instead of the player starting again from nothing.
///
/// Two copies sit beside the store (`prefs.db.backup-1`, `prefs.db.backup-2`). A new copy is
/// written with SQLite's online-backup interface into a temporary file, checked, flushed to the
/// disk and only then renamed over the older of the two, so the newest good copy is never the
/// one being replaced and a kill or a full disk at any moment leaves at least one good copy.
/// Each copy is an SQLite file holding the store's table and a one-row `backup_info(sequence,
/// taken_at)` table; the sequence (not the clock) says which copy is newer.
///
/// Logs nothing: the store words its own lines.
class PrefsBackup {
public:
    static constexpr int kSlots = 2;

    /// One readable copy.
    struct Copy {
        std::filesystem::path file;
        std::int64_t sequence = 0;
        std::int64_t takenAt = 0;  // seconds since 1970, for the player's message only
    };

    explicit PrefsBackup(std::filesystem::path store);

    /// The copies' files, for tests and the damaged-file checks.
    std::filesystem::path slotFile(int slot) const;
    std::filesystem::path tempFile() const;

    /// The newest copy that opens and passes SQLite's integrity check and holds a store's table
    /// whose every value reads, with those values (sorted by key). A damaged copy met on the way
    /// is moved aside (never deleted) and a line about it added to `problems`.
    std::optional<Copy> newestGood(std::vector<std::pair<std::string, int>>& values,
                                   std::vector<std::string>& problems);

    /// Copies the open store `db` into the older slot as described above. False with `error`
    /// (one line) when the disk refuses; the copies there stay as they were. A damaged copy in
    /// the way is moved aside and named in `problems`.
    bool take(sqlite3* db, std::string& error, std::vector<std::string>& problems);

    /// "2026-12-24 14:05", local time: how the player is told which copy came back.
    static std::string describeTime(std::int64_t takenAt);

private:
    enum class SlotState { Unknown, Empty, Good, Unusable };
    struct Slot {
        SlotState state = SlotState::Unknown;
        std::int64_t sequence = 0;
    };

    // Reads a copy's sequence and time (and, with `values`, its whole table after an integrity
    // check). False with `why` when the file is not a good copy.
    static bool readCopy(const std::filesystem::path& file, Copy& copy,
                         std::vector<std::pair<std::string, int>>* values, std::string& why);
    void scan(std::vector<std::string>& problems);
    // A damaged copy goes aside like a damaged store; a folder or device in its place stays.
    void setAside(int slot, const std::string& why, std::vector<std::string>& problems);

    std::filesystem::path store_;
    std::array<Slot, kSlots> slots_{};
    bool scanned_ = false;
};

}  // namespace platform
