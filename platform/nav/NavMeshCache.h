#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/nav/NavBakeSettings.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshTiles.h"

namespace platform {

/// Baked navigation meshes on disk, one file a scene, each under the key of the input it was
/// baked from. A file is only ever trusted whole: its magic, format and Detour versions, key,
/// length and checksum are checked before any tile reaches Detour. Files are written to a
/// temporary name and renamed, so a crash mid-write leaves the old file or none.
class NavMeshCache {
public:
    enum class Read {
        Hit,
        /// No file.
        Missing,
        /// A sound file for other input (the scene changed since it was baked).
        Stale,
        /// A file that is not a whole, sound cache file; `why` says what is wrong.
        Refused,
    };

    /// The key of a bake: the geometry, the settings and the versions of the format and of
    /// Detour's tiles.
    static std::uint64_t key(const NavGeometry& geometry, const NavBakeSettings& settings);

    static std::vector<std::uint8_t> encode(std::uint64_t key, const NavMeshTiles& tiles);
    static Read decode(const std::vector<std::uint8_t>& bytes, std::uint64_t key, NavMeshTiles& out,
                       std::string& why);

    static Read read(const std::filesystem::path& file, std::uint64_t key, NavMeshTiles& out,
                     std::string& why);
    /// Writes atomically; false with `error` set when the folder or file cannot be written.
    static bool write(const std::filesystem::path& file, std::uint64_t key,
                      const NavMeshTiles& tiles, std::string& error);

    static constexpr std::uint32_t kFormatVersion = 1;
};

}  // namespace platform
