#pragma once

#include <cstdint>
#include <vector>

namespace platform {

/// A baked navigation mesh as plain bytes: Detour's tile blobs and the grid they sit on. What the
/// baker makes, the cache stores and the runtime mesh is built from.
struct NavMeshTiles {
    float origin[3] = {0, 0, 0};
    float tileWidth = 0;
    float tileHeight = 0;
    int maxTiles = 0;
    int maxPolys = 0;
    int polygons = 0;
    int vertices = 0;
    std::vector<std::vector<std::uint8_t>> tiles;
};

}  // namespace platform
