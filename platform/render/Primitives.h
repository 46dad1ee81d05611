#pragma once

#include <optional>
#include <string_view>

#include "platform/render/MeshData.h"

namespace platform {

/// The meshes made in code, sized as level designers expect them:
///   box       1 x 1 x 1, centred
///   plane     10 x 10 in the XZ plane, facing +Y
///   cylinder  height 2 along Y, radius 0.5
///   sphere    diameter 1
///   capsule   height 2 along Y, radius 0.5 (hemispherical ends)
/// Each has normals and texture coordinates; every triangle faces outward.
class Primitives {
public:
    static MeshData box();
    static MeshData plane();
    static MeshData cylinder(int segments = 20);
    static MeshData sphere(int segments = 20, int rings = 12);
    static MeshData capsule(int segments = 20, int rings = 12);

    /// The primitive called `name` ("box", "plane", ...); nothing for another name.
    static std::optional<MeshData> byName(std::string_view name);
    static bool isPrimitive(std::string_view name);
    /// A coarser stand-in for the shadow pass, where only the outline counts and every triangle
    /// costs a software rasteriser dearly; nothing when the primitive is already coarse.
    static std::optional<MeshData> shadowProxy(std::string_view name);
};

}  // namespace platform
