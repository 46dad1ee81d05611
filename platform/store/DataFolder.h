#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The folder where the game keeps what it writes: the prefs store, the analytics sink, the log.
/// By default `$XDG_DATA_HOME/moto-pursuit`, or `$HOME/.local/share/moto-pursuit` when
/// XDG_DATA_HOME is unset, empty or relative (the XDG rules say to ignore a relative one); a
/// folder given with `--data-dir` wins over both.
class DataFolder {
public:
    static constexpr std::string_view kFolderName = "moto-pursuit";

    /// Resolves the folder and creates it with its parents. `overridePath` (from `--data-dir`)
    /// wins when not empty; a relative override is taken from the working folder. On failure
    /// returns nullopt and, when `error` is given, one line for the log such as
    /// "DATA: cannot create the data folder /x/y: Permission denied". Never throws; the caller
    /// logs the error and decides how to go on (the prefs store can run in memory).
    static std::optional<DataFolder> open(const std::filesystem::path& overridePath,
                                          std::string* error = nullptr);

    /// Where the folder is by default, read from the environment; touches no disk. Falls back to
    /// the account's home folder from the user database when HOME is unusable; nullopt (and the
    /// reason in `error`) when there is no home folder at all.
    static std::optional<std::filesystem::path> defaultPath(std::string* error = nullptr);

    /// The folder itself: absolute, and it existed as a folder when `open` returned.
    const std::filesystem::path& path() const { return path_; }

    /// `name` inside the folder, e.g. file("prefs.db"). `name` must be relative: joining an
    /// absolute path would silently point outside the folder.
    std::filesystem::path file(std::string_view name) const;

private:
    explicit DataFolder(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
};

}  // namespace platform
