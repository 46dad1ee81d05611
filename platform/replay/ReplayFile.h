#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/replay/ReplayFormat.h"

namespace platform {

/// A whole replay file read into memory and checked: every section's checksum, the header, each
/// frame, the end. Reading refuses with one line that says what is wrong and where ("the header
/// is damaged", "frames 241-480 are damaged", "it ends after frame 480: the recording was cut
/// short") before a single frame is played.
class ReplayFile {
public:
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    ReplayEnd end;

    /// False with `error` (no "replay:" prefix; the file name is in it) for a missing, damaged,
    /// truncated or foreign file.
    static bool read(const std::filesystem::path& file, ReplayFile& out, std::string& error);
    static bool parse(const std::vector<std::uint8_t>& bytes, const std::string& shownName,
                      ReplayFile& out, std::string& error);

    /// The whole file as bytes, frames in blocks as a recording writes them.
    std::vector<std::uint8_t> serialize() const;
    bool write(const std::filesystem::path& file, std::string& error) const;

    /// The magic and version that begin every file.
    static std::vector<std::uint8_t> preamble();
    /// One section as it goes into the file: kind, length, payload, checksum.
    static std::vector<std::uint8_t> section(std::uint8_t kind,
                                             const std::vector<std::uint8_t>& payload);
};

}  // namespace platform
