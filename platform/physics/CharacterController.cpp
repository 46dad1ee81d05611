#include "platform/physics/CharacterController.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsModule.h"

namespace platform {

void CharacterController::describe(TypeInfo<CharacterController>& t) {
    t.base<Collider>()
        .field("radius", &CharacterController::radius)
        .field("height", &CharacterController::height)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("stepOffset", &CharacterController::stepOffset)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("minMoveDistance", &CharacterController::minMoveDistance);
}

std::uint32_t CharacterController::move(const glm::vec3& delta) {
    PhysicsModule* m = PhysicsModule::find();
    if (m == nullptr) {
        // No simulation to run into: the capsule just goes there.
        node().setPosition(node().position() + delta);
        flags_ = kCollidedNone;
        return flags_;
    }
    return m->moveCharacter(*this, delta);
}

bool CharacterController::simpleMove(const glm::vec3& speed) {
    const float dt = engine().time().deltaTime();
    if (dt <= 0) {
        return isGrounded();
    }
    PhysicsModule* m = PhysicsModule::find();
    const float g = m != nullptr ? m->gravity().y : -9.81f;
    // On the ground a small fall each move keeps the feet on it (and down slopes).
    fallSpeed_ = isGrounded() ? std::min(g * dt, 0.0f) : fallSpeed_ + g * dt;
    move(glm::vec3(speed.x * dt, fallSpeed_ * dt, speed.z * dt));
    if (isGrounded()) {
        fallSpeed_ = 0;
    }
    return isGrounded();
}

}  // namespace platform
