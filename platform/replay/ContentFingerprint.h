#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

/// A hash over the content folder: every regular file's path (relative, '/'-separated), size
/// and bytes, in sorted path order. Two folders with the same fingerprint hold the same scenes,
/// templates and assets, so a recorded ride plays out the same on them. Computed from the disk
/// each time it is asked for (about 10 ms for the game's content); nothing is cached, so an
/// edited file is always noticed.
struct ContentFingerprint {
    std::uint64_t hash = 0;
    std::size_t files = 0;
    std::uint64_t bytes = 0;

    /// False with `error` when the folder or one of its files cannot be read.
    static bool compute(const std::filesystem::path& folder, ContentFingerprint& out,
                        std::string& error);
};

}  // namespace platform
