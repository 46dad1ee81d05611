#pragma once

#include "platform/physics/Collider.h"

namespace platform {

/// A sphere of `radius` around `center` (scaled by the node's largest scale axis).
///
///     {"type": "SphereCollider", "radius": 0.1}
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    static void describe(TypeInfo<SphereCollider>& t);
};

}  // namespace platform
