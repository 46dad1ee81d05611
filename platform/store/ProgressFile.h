#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// The player's progress as a small JSON file, for `--export-progress` and `--import-progress`:
///
///     {
///       "format": "moto-pursuit-progress",
///       "version": 1,
///       "values": {"CashPref": 1500, "LevelOpen": 4, "Player2Buy": 1}
///     }
///
/// `values` holds every key of the prefs store with its whole-number value. An optional
/// "comment" string may stand beside the three. Reading checks everything before anything is
/// used: the format name and version, each key (1 to 200 bytes, no control characters, given
/// once) and each value (a whole number from -2147483648 to 2147483647, written without a
/// point), at most 10,000 keys.
class ProgressFile {
public:
    using Values = std::vector<std::pair<std::string, int>>;

    static constexpr std::string_view kFormat = "moto-pursuit-progress";
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxKeys = 10000;
    static constexpr std::size_t kMaxKeyBytes = 200;

    /// Reads a progress file's text into `values`, sorted by key. False with one line in `error`
    /// ("FILE:LINE:COLUMN: what is wrong") when anything in it is not as above; `values` is then
    /// left as it was.
    static bool parse(const std::string& shownFile, std::string_view text, Values& values,
                      std::string& error);
    /// Reads and parses `file`.
    static bool read(const std::filesystem::path& file, Values& values, std::string& error);

    /// The file's text for `values`, keys sorted, one key a line.
    static std::string format(const Values& values);
    /// Writes the file in full or not at all: to a temporary file beside it, flushed to the disk,
    /// then renamed over `file`. False with `error` when the disk refuses.
    static bool write(const std::filesystem::path& file, const Values& values, std::string& error);
};

}  // namespace platform
