#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {

class Collider;
class Rigidbody;
class SceneObject;

/// Whether a query sees trigger volumes: as content/physics/layers.json says, always or never.
enum class QueryTriggers { useGlobal, collide, ignore };

/// What a ray or a swept sphere hit.
struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    /// From the query's origin to the hit, in metres.
    float distance = 0;
    Ref<Collider> collider;
    /// The body of the hit collider; empty for static scenery.
    Ref<Rigidbody> rigidbody;
    /// The owner rule: the object that owns the collider's body, or the collider's own object.
    Ref<SceneObject> object;
};

}  // namespace platform
