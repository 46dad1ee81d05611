#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace platform {

/// Reads a whole data file into memory with a limit on its size, so that a wrong file (a
/// folder, a device, a FIFO, a symbolic link to an endless device, a file of gigabytes) is
/// refused with one clear reason instead of hanging or eating all memory.
class TextFile {
public:
    /// Scene and template files: a large city is a few megabytes.
    static constexpr std::size_t kMaxSceneBytes = 64u << 20;
    /// Small settings-like files: the scene list, materials, play scripts, the progress file.
    static constexpr std::size_t kMaxSmallBytes = 4u << 20;

    /// Reads `file` into `out`. On failure returns false with `error` saying why, starting with
    /// `shownName` (the name messages use): "content/scenes/x.json: it is a folder, not a file",
    /// "...: it is 70 MB, more than the 64 MB such a file may hold", "...: Permission denied".
    static bool read(const std::filesystem::path& file, const std::string& shownName,
                     std::size_t maxBytes, std::string& out, std::string& error);
};

}  // namespace platform
