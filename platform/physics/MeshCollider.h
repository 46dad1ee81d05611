#pragma once

#include <string>

#include "platform/physics/Collider.h"

namespace platform {

/// Static scenery shaped by a mesh: a primitive ("box", "plane", ...) or a glTF model
/// ("model:street.glb"), named as MeshRenderer names them; empty takes the mesh of the
/// object's own MeshRenderer.
///
///     {"type": "MeshCollider", "mesh": "model:block_a.glb"}
class MeshCollider : public Collider {
public:
    std::string mesh;

    static void describe(TypeInfo<MeshCollider>& t);
};

}  // namespace platform
