#include "platform/packages/WheelChassis.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Node.h"
#include "platform/physics/ExactRayTest.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;
// Below this speed with no drive asked for, the tyres hold the vehicle still (no creeping down
// slopes, no endless sliding).
constexpr float kHoldSpeed = 0.4f;
// A spring never pushes harder than this many times its share of the vehicle's weight: a hard
// landing is caught by the body's own collider instead of a kick.
constexpr float kMaxSpringLoad = 8;

btVector3 bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 gl(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

float moveToward(float value, float target, float step) {
    if (value < target) {
        return std::min(value + step, target);
    }
    return std::max(value - step, target);
}

// The closest solid thing (not the vehicle itself, no trigger volume) along a ray or a swept
// shape (`Closest` is Bullet's ray or convex result), seeing the layers the vehicle's body
// collides with.
template <class Closest>
struct ClosestSolid final : Closest {
    ClosestSolid(const btVector3& from, const btVector3& to, const btRigidBody& self)
        : Closest(from, to), self_(&self) {
        const btBroadphaseProxy* proxy = self.getBroadphaseHandle();
        this->m_collisionFilterGroup = proxy->m_collisionFilterGroup;
        this->m_collisionFilterMask = proxy->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!Closest::needsCollision(proxy)) {
            return false;
        }
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != self_ &&
               (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) == 0;
    }

private:
    const btRigidBody* self_;
};

using ChassisRay = ClosestSolid<btCollisionWorld::ClosestRayResultCallback>;
using ChassisSweep = ClosestSolid<btCollisionWorld::ClosestConvexResultCallback>;

}  // namespace

std::string chassisBodyProblem(const Rigidbody* body) {
    if (body == nullptr) {
        return "it needs a Rigidbody on its object";
    }
    if (body->isKinematic) {
        return "its Rigidbody is kinematic (a vehicle needs a dynamic body)";
    }
    if (!(body->mass > 0) || !std::isfinite(body->mass)) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%g", static_cast<double>(body->mass));
        return std::string("its Rigidbody's mass ") + shown + " is not a positive number";
    }
    return {};
}

WheelChassis::~WheelChassis() {
    stop();
}

void WheelChassis::start(Rigidbody& body) {
    stop();
    body_ = body;
    physics_ = PhysicsModule::find();
    if (physics_ == nullptr) {
        return;
    }
    state_.wheelLift.assign(wheels.size(), 0.0f);
    token_ = physics_->beforeStep.subscribe([this](float dt) { step(dt); });
}

void WheelChassis::stop() {
    if (token_ != 0 && physics_ != nullptr) {
        physics_->beforeStep.unsubscribe(token_);
    }
    token_ = 0;
    physics_ = nullptr;
    state_.live = false;
}

float WheelChassis::wheelbase() const {
    float longest = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        for (std::size_t j = i + 1; j < wheels.size(); ++j) {
            longest = std::max(longest, std::abs(wheels[i].axle.z - wheels[j].axle.z));
        }
    }
    return std::max(longest, 0.5f);
}

float WheelChassis::maxYawRate(float speed) const {
    const float v = std::abs(speed);
    const float wheelbase = this->wheelbase();
    // At walking pace the wheel angle limits the turn; at speed the grip the turn may use.
    const float byAngle = v / wheelbase * std::tan(tuning.maxSteerAngle * kPi / 180);
    const float byGrip = tuning.turnGrip / std::max(v, 0.1f);
    return std::min(byAngle, byGrip);
}

float WheelChassis::steerAngleAt(float speed) const {
    const float v = std::abs(speed);
    if (v < 0.5f) {
        return tuning.maxSteerAngle;
    }
    return std::atan(maxYawRate(v) * wheelbase() / v) * 180 / kPi;
}

bool WheelChassis::probe(const glm::vec3& origin, const glm::vec3& direction, float length,
                         float& distance, glm::vec3& normal) const {
    Rigidbody* rb = body_.get();
    btRigidBody* body = rb != nullptr && physics_ != nullptr ? rb->bulletBody() : nullptr;
    if (body == nullptr || body->getBroadphaseHandle() == nullptr || !(length > 0)) {
        return false;
    }
    const float len = glm::length(direction);
    if (!(len > 1e-6f)) {
        return false;
    }
    const btVector3 from = bt(origin);
    const btVector3 to = bt(origin + direction / len * length);
    ChassisRay ray(from, to, *body);
    ExactRayTest::run(physics_->dynamicsWorld(), from, to, ray);
    if (!ray.hasHit()) {
        return false;
    }
    distance = ray.m_closestHitFraction * length;
    normal = gl(ray.m_hitNormalWorld);
    return true;
}

void WheelChassis::step(float dt) {
    Rigidbody* rb = body_.get();
    state_.live = false;
    if (rb == nullptr || !rb->isActiveAndEnabled() || rb->isKinematic || wheels.empty() ||
        !(dt > 0)) {
        return;
    }
    btRigidBody* body = rb->bulletBody();
    if (body == nullptr || body->getInvMass() <= 0 || body->getBroadphaseHandle() == nullptr) {
        return;
    }
    state_.live = true;
    // The tyres hold the road; the body itself slides off whatever it scrapes (a wall, a car)
    // instead of snagging on it and being twisted by it.
    if (body->getFriction() != tuning.bodyFriction) {
        body->setFriction(tuning.bodyFriction);
    }
    const bool asked = controls.drive != 0 || controls.steer != 0;
    if (!body->isActive()) {
        if (!asked) {
            return;  // parked and asleep: nothing to do until something wakes it
        }
        body->activate(true);
    }

    btDynamicsWorld& world = physics_->dynamicsWorld();
    const float mass = 1.0f / body->getInvMass();
    const glm::vec3 gravity = gl(body->getGravity());
    const float g = std::max(glm::length(gravity), 0.1f);
    const btTransform& frame = body->getWorldTransform();
    const glm::quat rot = glm::quat(frame.getRotation().w(), frame.getRotation().x(),
                                    frame.getRotation().y(), frame.getRotation().z());
    const glm::vec3 com = gl(frame.getOrigin());
    // The node's pivot: the Bullet frame sits at the centre of mass, the wheels are placed in
    // the node's frame.
    const glm::vec3 pivot = rb->position();
    const glm::vec3 up = rot * glm::vec3(0, 1, 0);
    const glm::vec3 fwd = rot * glm::vec3(0, 0, 1);
    const glm::vec3 worldUp = -gravity / g;

    // 1. Springs. Their natural frequency under the vehicle's weight sets the stiffness, so the
    //    same tuning rides the same whatever the mass.
    const float n = static_cast<float>(wheels.size());
    const float omega = 2 * kPi * std::max(tuning.suspensionFrequency, 0.1f);
    const float share = mass / n;
    const float stiffness = share * omega * omega;
    const float damping = 2 * std::max(tuning.suspensionDamping, 0.0f) * share * omega;
    const float sag = g / (omega * omega);
    const float travel = std::max(tuning.suspensionTravel, 0.02f);
    const float restLength = travel + sag;
    const float droop = travel * 0.5f;
    const float maxLoad = kMaxSpringLoad * share * g;

    state_.wheelLift.resize(wheels.size());
    int grounded = 0, drivers = 0, drivingGrounded = 0;
    glm::vec3 normalSum(0);
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        const ChassisWheel& w = wheels[i];
        const float radius = std::max(w.radius, 0.01f);
        drivers += w.drives ? 1 : 0;
        const glm::vec3 top = pivot + rot * (w.axle + glm::vec3(0, travel, 0));
        const float length = restLength + droop + radius;
        const btVector3 from = bt(top);
        const btVector3 to = bt(top - up * length);
        ChassisRay ray(from, to, *body);
        ExactRayTest::run(world, from, to, ray);
        if (!ray.hasHit()) {
            state_.wheelLift[i] = -(sag + droop);
            continue;
        }
        const float hit = ray.m_closestHitFraction * length;
        state_.wheelLift[i] = travel - (hit - radius);
        ++grounded;
        drivingGrounded += w.drives ? 1 : 0;
        normalSum += gl(ray.m_hitNormalWorld);
        const float compression = restLength + radius - hit;
        if (compression <= 0) {
            continue;  // hanging in its droop: touching, not carrying
        }
        const glm::vec3 arm = top - com;
        const glm::vec3 pointVelocity =
            gl(body->getLinearVelocity()) + glm::cross(gl(body->getAngularVelocity()), arm);
        const float closing = -glm::dot(pointVelocity, up);
        const float force = std::clamp(stiffness * compression + damping * closing, 0.0f, maxLoad);
        body->applyImpulse(bt(up * (force * dt)), bt(arm));
    }
    state_.wheelsOnGround = grounded;

    glm::vec3 v = gl(body->getLinearVelocity());
    glm::vec3 w = gl(body->getAngularVelocity());
    const glm::vec3 normal = grounded > 0 ? glm::normalize(normalSum) : worldUp;
    state_.groundNormal = normal;
    glm::vec3 ahead = fwd - normal * glm::dot(fwd, normal);
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : fwd;
    const glm::vec3 side = glm::cross(normal, ahead);
    const float forward = glm::dot(v, ahead);
    const float sideways = glm::dot(v, side);
    state_.forwardSpeed = forward;

    const float drive = std::isfinite(controls.drive) ? std::clamp(controls.drive, -1.0f, 1.0f) : 0;
    const float brake = std::isfinite(controls.brake) ? std::clamp(controls.brake, 0.0f, 1.0f) : 0;
    const float steer = std::isfinite(controls.steer) ? std::clamp(controls.steer, -1.0f, 1.0f) : 0;
    const bool handBrake = controls.handBrake;

    if (grounded > 0) {
        const float contact = static_cast<float>(grounded) / n;
        const float driveContact =
            drivers > 0 ? static_cast<float>(drivingGrounded) / static_cast<float>(drivers)
                        : contact;

        // 2. Along the ground: drive, brakes, coasting and air.
        float pushing = 0;  // m/s² the engine adds along `ahead`
        float slowing = 0;  // m/s² toward standstill
        const bool rolling = std::abs(forward) > 0.5f;
        if (drive != 0 && rolling && (drive > 0) != (forward > 0)) {
            slowing += std::abs(drive) * tuning.brakeDeceleration;
        } else if (drive > 0 && !handBrake) {
            const float top = std::max(tuning.topSpeed * controls.topSpeedScale, 0.1f);
            const float x = std::max(forward, 0.0f) / top;
            pushing += drive * tuning.acceleration * controls.accelerationScale *
                       std::max(0.0f, 1 - x * x * x);
            if (x > 1) {
                slowing += (forward - top) * 1.5f;  // the engine will not pull past its top
            }
        } else if (drive < 0 && !handBrake) {
            const float top = std::max(tuning.reverseTopSpeed, 0.1f);
            const float x = std::max(-forward, 0.0f) / top;
            pushing += drive * tuning.reverseAcceleration * std::max(0.0f, 1 - x * x);
        }
        slowing += brake * tuning.brakeDeceleration;
        if (handBrake) {
            slowing += tuning.handBrakeDeceleration;
        }
        if (drive == 0) {
            slowing += tuning.coastDeceleration;
        }
        slowing += tuning.airDrag * forward * forward;
        // The tyres pass no more than their grip to the road, driving or braking.
        float newForward =
            forward + std::clamp(pushing, -tuning.grip, tuning.grip) * driveContact * dt;
        newForward = moveToward(newForward, 0, std::min(slowing, tuning.grip) * contact * dt);

        // 3. Across the ground: grip takes the sideways speed away, less with the hand brake.
        const float sideGrip = tuning.grip * (handBrake ? tuning.handBrakeGrip : 1.0f) * contact;
        float newSideways = moveToward(sideways, 0, sideGrip * dt);

        glm::vec3 planarChange = ahead * (newForward - forward) + side * (newSideways - sideways);
        if (drive == 0 && std::abs(newForward) < kHoldSpeed && std::abs(newSideways) < kHoldSpeed) {
            // Standing: cancel what is left and what gravity will add along the slope in this
            // step, so a parked vehicle neither creeps nor slides.
            const glm::vec3 along = gravity - normal * glm::dot(gravity, normal);
            planarChange = -(ahead * forward + side * sideways) - along * dt * contact;
        }
        v += planarChange;

        // 4. Steering sets the turning rate: the heading follows the wheel at walking pace and
        //    the grip budget at speed.
        const float moving = std::abs(forward) < 0.05f ? 0.0f : (forward > 0 ? 1.0f : -1.0f);
        float rate = steer * maxYawRate(forward) * moving;
        if (handBrake) {
            rate *= tuning.handBrakeTurn;
        }
        const float turning = glm::dot(w, normal);
        const float follow = 1 - std::exp(-dt / std::max(tuning.steerResponse, 0.005f));
        w += normal * ((rate - turning) * follow * contact);
        state_.yawRate = glm::dot(w, normal);
    } else {
        state_.yawRate = glm::dot(w, worldUp);
    }
    state_.steerAngle = steer * steerAngleAt(forward);

    // 5. Staying upright. A two-wheeler's body never leans (its lean is drawn); it follows the
    //    ground's slope along its length through its springs. In the air it levels out slowly.
    const glm::vec3 right = rot * glm::vec3(1, 0, 0);
    if (tuning.keepUpright) {
        const glm::vec3 target = grounded > 0 ? normal : worldUp;
        const float rollError = glm::dot(glm::cross(up, target), fwd);
        w += fwd * (rollError / 0.1f - glm::dot(w, fwd));
        if (grounded == 0) {
            const float pitchError = glm::dot(glm::cross(up, worldUp), right);
            w += right * ((pitchError / 0.5f - glm::dot(w, right)) * 0.05f);
        }
    }
    // Anything on its side or its roof is turned back over.
    const float tilt = glm::dot(up, worldUp);
    if (tilt < 0.5f) {
        glm::vec3 axis = glm::cross(up, worldUp);
        const float len = glm::length(axis);
        axis = len > 1e-4f ? axis / len : fwd;
        const float angle = std::acos(std::clamp(tilt, -1.0f, 1.0f));
        w += axis * ((angle / 0.4f - glm::dot(w, axis)) * 0.3f);
    }

    if (tuning.sweepAhead) {
        v = sweep(v, dt);
    }
    body->setLinearVelocity(bt(v));
    body->setAngularVelocity(bt(w));
}

glm::vec3 WheelChassis::sweep(const glm::vec3& velocity, float dt) const {
    btRigidBody* body = body_.get() != nullptr ? body_->bulletBody() : nullptr;
    const float travel = glm::length(velocity) * dt;
    if (body == nullptr || travel < 0.05f) {
        return velocity;
    }
    const btTransform& frame = body->getWorldTransform();
    const btCollisionShape* shape = body->getCollisionShape();
    // The body's convex parts, where they are now.
    struct Part {
        const btConvexShape* shape;
        btTransform at;
    };
    Part parts[8];
    int count = 0;
    if (shape->isConvex()) {
        parts[count++] = {static_cast<const btConvexShape*>(shape), frame};
    } else if (shape->isCompound()) {
        const auto* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes() && count < 8; ++i) {
            const btCollisionShape* child = compound->getChildShape(i);
            if (child->isConvex()) {
                parts[count++] = {static_cast<const btConvexShape*>(child),
                                  frame * compound->getChildTransform(i)};
            }
        }
    }
    btDynamicsWorld& world = physics_->dynamicsWorld();
    glm::vec3 v = velocity;
    for (int i = 0; i < count; ++i) {
        btTransform to = parts[i].at;
        to.setOrigin(to.getOrigin() + bt(v * dt));
        ChassisSweep hit(parts[i].at.getOrigin(), to.getOrigin(), *body);
        world.convexSweepTest(parts[i].shape, parts[i].at, to, hit, 0);
        if (!hit.hasHit()) {
            continue;
        }
        glm::vec3 n = gl(hit.m_hitNormalWorld);
        if (glm::dot(n, v) > 0) {
            n = -n;
        }
        const float into = -glm::dot(v, n);
        const btRigidBody* other = btRigidBody::upcast(hit.m_hitCollisionObject);
        if (other != nullptr && other->getInvMass() > 0) {
            // A body that moves: the two meet now, as Bullet would have them meet had it seen
            // the bike's nose in time. Both go on at their common speed along the normal (no
            // bounce), and the other is shoved with what the bike loses.
            auto* struck = const_cast<btRigidBody*>(other);
            const float away = -glm::dot(gl(struck->getLinearVelocity()), n);
            const float gap = hit.m_closestHitFraction * into * dt;
            if ((into - away) * dt <= gap) {
                continue;  // it keeps ahead within this step
            }
            const float mine = 1 / body->getInvMass();
            const float theirs = 1 / struck->getInvMass();
            const float common = (mine * into + theirs * away) / (mine + theirs);
            v += n * (into - common);
            struck->activate(true);
            struck->applyCentralImpulse(bt(-n * (theirs * (common - away))));
            continue;
        }
        // A wall: only as fast into it as takes the shape to touching it in this step.
        const float allowed = std::max(0.0f, hit.m_closestHitFraction * into - 0.01f / dt);
        if (into > allowed) {
            v += n * (into - allowed);
        }
    }
    return v;
}

}  // namespace platform
