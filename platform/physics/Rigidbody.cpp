/*
 * Holds what game code asks of a body and leaves the simulation to PhysicsModule. Pushes either
 * change the velocity fields at once or add to the pending sums, which nothing here clears. The
 * entry_ pointer links the component to the module's record: while it is null, pose reads and
 * moves go to the node, and waking, sleeping and angular impulses do nothing.
 */
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/PhysicsModule.h"

namespace platform {
namespace {

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A non-finite push would poison the body for good: refuse it, and say so.
bool accept(const Rigidbody& rb, const char* what, const glm::vec3& v) {
    if (finite(v)) {
        return true;
    }
    // Ample room: a float under %g takes at most 12 characters (-3.40282e+38), so three with
    // brackets and commas need 42.
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%g, %g, %g]", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    Log::error("PHYSICS: \"" + rb.object().path() + "\": Rigidbody." + what + " " + buf +
               " is not finite; ignored");
    return false;
}

}  // namespace

// Only the settings and the velocities are described; the pending sums and entry_ stay run-time
// state.
void Rigidbody::describe(TypeInfo<Rigidbody>& t) {
    t.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("interpolate", &Rigidbody::interpolate)
        .field("continuousCollision", &Rigidbody::continuousCollision)
        .field("velocity", &Rigidbody::velocity)
        .field("angularVelocity", &Rigidbody::angularVelocity)
        .field("freezePositionX", &Rigidbody::freezePositionX)
        .field("freezePositionY", &Rigidbody::freezePositionY)
        .field("freezePositionZ", &Rigidbody::freezePositionZ)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .field("centerOfMass", &Rigidbody::centerOfMass)
        .field("automaticCenterOfMass", &Rigidbody::automaticCenterOfMass);
}

void Rigidbody::onEnable() {
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->bodyEnabled(*this);
    }
}

void Rigidbody::onDisable() {
    if (entry_ == nullptr) {
        return;
    }
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->bodyDisabled(*this);
    }
}

void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    if (!accept(*this, "addForce", force)) {
        return;
    }
    // A zero, negative, infinite or NaN mass counts as 1 here, so the division never meets a zero.
    // An impulse of 10 adds 5 to the velocity at mass 2, and 10 at mass 0.
    const float m = mass > 0 && std::isfinite(mass) ? mass : 1.0f;
    switch (mode) {
        case ForceMode::Force:
            // Summed undivided and apart from accelerations: a force still has to be scaled by the
            // mass and an acceleration does not, so one sum could not hold both.
            pendingForce_ += force;
            break;
        case ForceMode::Acceleration:
            pendingAcceleration_ += force;
            break;
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
    }
}

void Rigidbody::addRelativeForce(const glm::vec3& force, ForceMode mode) {
    // The finite check is left to addForce, so a refused push is logged under that name.
    addForce(rotation() * force, mode);
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                                   ForceMode mode) {
    addForce(force, mode);
    // The turning part is lever arm times force: 10 along Z, applied 2 m out on +X from the centre
    // of mass, gives a torque of -20 about Y.
    addTorque(glm::cross(position - worldCenterOfMass(), force), mode);
}

void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) {
    if (!accept(*this, "addTorque", torque)) {
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            pendingTorque_ += torque;
            break;
        case ForceMode::Acceleration:
            pendingAngularAcceleration_ += torque;
            break;
        case ForceMode::VelocityChange:
            angularVelocity += torque;
            break;
        case ForceMode::Impulse: {
            // Turning an angular impulse into a spin needs the body's inertia.
            if (btRigidBody* body = bulletBody()) {
                // The angular factor scales the new spin per world axis, so an axis with factor 0
                // gains none. With no Bullet body there is no inertia to use and the impulse is
                // dropped.
                angularVelocity += toGlm(body->getInvInertiaTensorWorld() * toBt(torque) *
                                         body->getAngularFactor());
            }
            break;
        }
    }
}

void Rigidbody::addRelativeTorque(const glm::vec3& torque, ForceMode mode) {
    addTorque(rotation() * torque, mode);
}

// A dynamic body's node holds its pose, except while a frame is drawn between two steps and
// when game code moved the node without teleporting: the body's own record is the truth.
glm::vec3 Rigidbody::position() const {
    // The flag read is the entry's, not the isKinematic field, so writing the field does not
    // change the answer until the entry follows.
    if (entry_ != nullptr && entry_->state == BodyEntry::State::Live && !entry_->kinematic) {
        return entry_->currentPosition;
    }
    return node().position();
}

glm::quat Rigidbody::rotation() const {
    if (entry_ != nullptr && entry_->state == BodyEntry::State::Live && !entry_->kinematic) {
        return entry_->currentRotation;
    }
    return node().rotation();
}

void Rigidbody::setPosition(const glm::vec3& p) {
    if (PhysicsModule* m = PhysicsModule::find()) {
        // A teleport takes a whole pose, so the current rotation is passed along to keep it;
        // setRotation does the same with the position.
        m->teleportBody(*this, p, rotation());
    } else {
        node().setPosition(p);
    }
}

void Rigidbody::setRotation(const glm::quat& q) {
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->teleportBody(*this, position(), q);
    } else {
        node().setRotation(q);
    }
}

void Rigidbody::movePosition(const glm::vec3& p) {
    if (entry_ == nullptr) {
        node().setPosition(p);
        return;
    }
    // Only noted for later: position() does not change yet, and a second call before the target is
    // used replaces the first.
    entry_->hasMovePosition = true;
    entry_->movePosition = p;
}

void Rigidbody::moveRotation(const glm::quat& q) {
    if (entry_ == nullptr) {
        node().setRotation(q);
        return;
    }
    entry_->hasMoveRotation = true;
    // Normalised so that drift from repeated quaternion products is not carried into the target.
    entry_->moveRotation = glm::normalize(q);
}

glm::vec3 Rigidbody::interpolatedPosition() const {
    glm::vec3 p;
    glm::quat q;
    if (PhysicsModule* m = PhysicsModule::find()) {
        // The module has to fill both outputs for a body in any state, since p and q are not
        // initialised here.
        m->interpolatedPose(*this, p, q);
        return p;
    }
    return position();
}

glm::quat Rigidbody::interpolatedRotation() const {
    glm::vec3 p;
    glm::quat q;
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->interpolatedPose(*this, p, q);
        return q;
    }
    return rotation();
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    glm::vec3 c;
    // When the module has no centre to give, the pivot stands in, and lever arms are then measured
    // from there.
    if (PhysicsModule* m = PhysicsModule::find(); m != nullptr && m->centerOfMassOf(*this, c)) {
        return c;
    }
    return position();
}

glm::vec3 Rigidbody::getPointVelocity(const glm::vec3& worldPoint) const {
    // The spin adds its cross product with the arm: at 2 rad/s about Y, a point 3 m out on +X
    // gains 6 m/s along -Z.
    return velocity + glm::cross(angularVelocity, worldPoint - worldCenterOfMass());
}

bool Rigidbody::isSleeping() const {
    // Reads the entry directly, because bulletBody() is not const and may make a body, which a
    // mere question should not cause.
    const btRigidBody* body = entry_ != nullptr && entry_->inWorld ? entry_->body.get() : nullptr;
    return body != nullptr && !isKinematic && !body->isActive();
}

void Rigidbody::wakeUp() {
    if (btRigidBody* body = bulletBody()) {
        // The forced flag makes Bullet activate the body even if it is kinematic.
        body->activate(true);
    }
}

void Rigidbody::sleep() {
    if (btRigidBody* body = bulletBody(); body != nullptr && !isKinematic) {
        // The velocity lives in three places: these fields, the entry and the Bullet body. All are
        // zeroed together so that none of them disagrees with the others at the next step.
        velocity = angularVelocity = glm::vec3(0);
        entry_->velocity = entry_->angularVelocity = glm::vec3(0);
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        // Bullet ignores this call for a body whose state is DISABLE_DEACTIVATION.
        body->setActivationState(ISLAND_SLEEPING);
    }
}

btRigidBody* Rigidbody::bulletBody() {
    // The methods above ask for the pointer each time and do not store it, as the Bullet body can
    // be replaced while the component lives on.
    PhysicsModule* m = entry_ != nullptr ? PhysicsModule::find() : nullptr;
    return m != nullptr ? m->bulletBodyOf(*this) : nullptr;
}

}  // namespace platform
