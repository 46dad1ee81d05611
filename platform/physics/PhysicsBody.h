#pragma once

#include <glm/glm.hpp>

namespace platform {

/// What game code may do to any simulated body without knowing the physics engine behind it.
/// The rigid-body component implements it; game code finds bodies with
/// getComponentsInChildren<PhysicsBody>().
class PhysicsBody {
public:
    virtual ~PhysicsBody() = default;
    /// An instant change of velocity, whatever the body's mass.
    virtual void addVelocityChange(const glm::vec3& deltaVelocity) = 0;
    virtual glm::vec3 velocity() const = 0;
    virtual void setVelocity(const glm::vec3& velocity) = 0;
};

}  // namespace platform
