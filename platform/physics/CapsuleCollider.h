#pragma once

#include "platform/physics/Collider.h"

namespace platform {

/// The axis a capsule's length runs along, in the node's local space.
enum class CapsuleAxis : int { X = 0, Y = 1, Z = 2 };

/// A capsule of `radius` whose whole length, caps included, is `height`, around `center`.
///
///     {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "direction": "Y"}
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    CapsuleAxis direction = CapsuleAxis::Y;

    static void describe(TypeInfo<CapsuleCollider>& t);
};

}  // namespace platform
