#pragma once

#include <array>
#include <span>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {

class Collider;
class Rigidbody;
class SceneObject;

/// One point where two colliders touch.
struct ContactPoint {
    glm::vec3 point{0};
    /// Points from the other collider toward the receiving one: the way the receiver is pushed.
    glm::vec3 normal{0, 1, 0};
    /// Distance between the surfaces; negative while they overlap.
    float separation = 0;
};

/// What a component learns of a physical contact of its object (onCollisionEnter, Stay, Exit).
///
/// `other` follows the owner rule: it is the object that owns the Rigidbody of the collider that
/// was touched, or that collider's own object when it belongs to no body. A hit on a car's
/// bumper (a child collider) names the car.
struct Collision {
    Ref<SceneObject> other;
    /// The other side's body; empty for static scenery and character capsules.
    Ref<Rigidbody> rigidbody;
    /// The very collider that was touched (a child's, a character capsule...).
    Ref<Collider> collider;
    /// The receiver's own collider in this contact.
    Ref<Collider> thisCollider;
    /// The receiver's velocity minus the other's, from before the step in which they met: how
    /// fast the receiver ran into the other.
    glm::vec3 relativeVelocity{0};
    std::array<ContactPoint, 4> points{};
    int pointCount = 0;

    /// The contact points of this step (none in an exit call).
    std::span<const ContactPoint> contacts() const {
        return {points.data(), static_cast<std::size_t>(pointCount)};
    }
};

}  // namespace platform
