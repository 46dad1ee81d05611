#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/physics/Collider.h"

namespace platform {

/// Which sides of a character capsule its last move ran into.
enum CollisionFlags : std::uint32_t {
    kCollidedNone = 0,
    kCollidedSides = 1u << 0,
    kCollidedAbove = 1u << 1,
    kCollidedBelow = 1u << 2,
};

/// A capsule moved by game code rather than by forces: move() sweeps it through the world,
/// sliding along walls, climbing steps up to `stepOffset` and slopes up to `slopeLimit`. It
/// stands upright whatever its node's rotation; `center` is in the node's local space.
///
/// Each move reports what it ran into to the components of the character's object
/// (onControllerColliderHit, once per collider and move, after the move is done). What it runs
/// into hears of it as a contact (onCollisionEnter/Stay/Exit naming the character's object), as
/// long as the character keeps touching it in its moves. The character enters triggers like a
/// body, is seen by ray queries, and dynamic bodies collide with it as with a moving wall; it
/// does not push them by itself (a hit's rigidbody is there for that). It belongs to no body,
/// is never a trigger (`isTrigger` is ignored) and is not scaled by its node.
///
///     {"type": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0],
///      "layer": "Player"}
class CharacterController : public Collider {
public:
    float radius = 0.5f;
    /// Whole height, caps included.
    float height = 2.0f;
    /// Steepest walkable slope, in degrees.
    float slopeLimit = 45.0f;
    /// Highest step climbed without a jump, in metres.
    float stepOffset = 0.3f;
    /// Gap kept between the capsule and what it touches.
    float skinWidth = 0.02f;
    /// Moves shorter than this do nothing.
    float minMoveDistance = 0.001f;

    /// Moves by `delta` metres (world space) and returns which sides were hit.
    std::uint32_t move(const glm::vec3& delta);
    /// Moves at `speed` m/s for this frame's delta time, with gravity when airborne. Returns
    /// whether the character stands on ground afterwards.
    bool simpleMove(const glm::vec3& speed);

    /// Whether the last move ended standing on walkable ground.
    bool isGrounded() const { return (flags_ & kCollidedBelow) != 0; }
    std::uint32_t collisionFlags() const { return flags_; }
    /// What the last move achieved, in m/s.
    glm::vec3 velocity() const { return velocity_; }

    static void describe(TypeInfo<CharacterController>& t);

private:
    friend class PhysicsModule;
    friend class CharacterMotor;
    std::uint32_t flags_ = kCollidedNone;
    glm::vec3 velocity_{0};
    float fallSpeed_ = 0;  // simpleMove's gravity
};

}  // namespace platform
