#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

class btRigidBody;

namespace platform {

struct BodyEntry;

/// How addForce and addTorque apply what they are given.
enum class ForceMode : int {
    /// A force in newtons (torque in newton metres), applied over the next physics step.
    Force = 0,
    /// An acceleration in m/s² (rad/s²) whatever the mass, over the next physics step.
    Acceleration = 1,
    /// An impulse in newton seconds, at once.
    Impulse = 2,
    /// A change of velocity, at once, whatever the mass.
    VelocityChange = 3,
};

/// A simulated body. The colliders on its object and on its children (down to the next body)
/// form its shape; with no collider it still falls and moves, but touches nothing.
///
/// The fields are the body's state as well as its settings: `velocity` and `angularVelocity` read
/// what the last physics step left and a write takes effect at the next step (a body spawned
/// from a template keeps a velocity set right after the spawn). A dynamic body moves its node
/// after every step; a kinematic body follows its node (or movePosition/moveRotation) and pushes
/// dynamic bodies out of the way. Moving the node of a dynamic body does not move the body: use
/// setPosition/setRotation, or EngineModule::objectTeleported (the `place` script command).
///
///     {"type": "Rigidbody", "mass": 1200, "drag": 0.1, "freezeRotationX": true}
class Rigidbody : public Component {
public:
    /// Kilograms; a non-positive or non-finite mass is reported and taken as 1.
    float mass = 1;
    /// Air resistance per second: each step multiplies the velocity by 1 / (1 + drag · dt).
    float drag = 0;
    /// The same for the angular velocity.
    float angularDrag = 0.05f;
    bool useGravity = true;
    /// Moved by its node or movePosition, never by forces or contacts.
    bool isKinematic = false;
    /// Draw the body between physics steps at a pose interpolated from the last two steps.
    bool interpolate = true;
    /// Sweep fast movement so that thin walls are not skipped over (costs a little per step).
    bool continuousCollision = false;
    /// Metres per second, in world space.
    glm::vec3 velocity{0};
    /// Radians per second about each world axis.
    glm::vec3 angularVelocity{0};
    /// Locks on motion along and rotation about the world axes (a bike that must not tip over
    /// freezes rotation about Z and X).
    bool freezePositionX = false;
    bool freezePositionY = false;
    bool freezePositionZ = false;
    bool freezeRotationX = false;
    bool freezeRotationY = false;
    bool freezeRotationZ = false;
    /// Where the centre of mass sits in the node's local space, used when
    /// `automaticCenterOfMass` is off; otherwise the colliders' centre is used.
    glm::vec3 centerOfMass{0};
    bool automaticCenterOfMass = true;

    /// Adds a force (see ForceMode) through the centre of mass, in world space.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// The same with the force given in the body's own axes.
    void addRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// A force at a world point: it pushes and turns the body.
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    /// A torque in world space (see ForceMode; Impulse is an angular impulse).
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// The body's own pose after the last step (the node's pivot, not the centre of mass).
    glm::vec3 position() const;
    glm::quat rotation() const;
    /// Moves the body and its node at once, keeping its velocity (a teleport).
    void setPosition(const glm::vec3& position);
    void setRotation(const glm::quat& rotation);
    /// A kinematic body goes there during the next step, pushing what is in the way; a dynamic
    /// body is placed there at the next step.
    void movePosition(const glm::vec3& position);
    void moveRotation(const glm::quat& rotation);
    /// Where the body is drawn this frame (between the last two steps when `interpolate` is
    /// on): a camera that follows the body reads this to stay smooth.
    glm::vec3 interpolatedPosition() const;
    glm::quat interpolatedRotation() const;

    /// The velocity of a world point moving with the body.
    glm::vec3 getPointVelocity(const glm::vec3& worldPoint) const;
    glm::vec3 worldCenterOfMass() const;
    bool isSleeping() const;
    void wakeUp();
    void sleep();

    /// For other platform packages (vehicles): the Bullet body, made on demand; nullptr while
    /// the body is not in the simulation. It lives until the body leaves the simulation or the
    /// physics world is made anew for a scene (PhysicsModule::bodyRemoving tells).
    btRigidBody* bulletBody();

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<Rigidbody>& t);

private:
    friend class PhysicsModule;
    BodyEntry* entry_ = nullptr;
    // Forces and torques for the next step, kept apart by how they scale.
    glm::vec3 pendingForce_{0};
    glm::vec3 pendingAcceleration_{0};
    glm::vec3 pendingTorque_{0};
    glm::vec3 pendingAngularAcceleration_{0};
};

}  // namespace platform
