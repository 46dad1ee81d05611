#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {

class SceneObject;

/// What a component learns when a physical contact of its object begins.
struct Contact {
    Ref<SceneObject> other;  // the object of the other body
    glm::vec3 point{0};
    glm::vec3 normal{0};
    glm::vec3 relativeVelocity{0};
    float impulse = 0;
};

/// What a character capsule learns when its move runs into something.
struct CharacterHit {
    Ref<SceneObject> other;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    glm::vec3 moveDirection{0};
};

}  // namespace platform
