#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {

class CharacterController;
class Collider;
class Rigidbody;
class SceneObject;

/// What a character capsule's move ran into (onControllerColliderHit, on the character's own
/// object). `other` follows the owner rule of Collision.
struct ControllerColliderHit {
    Ref<CharacterController> controller;
    Ref<SceneObject> other;
    Ref<Rigidbody> rigidbody;
    Ref<Collider> collider;
    glm::vec3 point{0};
    /// The surface normal at the point, facing the character.
    glm::vec3 normal{0, 1, 0};
    /// Direction and length of the whole move that ran into it.
    glm::vec3 moveDirection{0};
    float moveLength = 0;
};

}  // namespace platform
