/*
 * Keeps a companion at a set offset from the rider and turns it toward the nearest living enemy
 * ahead of the rider. Start places it and records the rider's position; each later update moves it
 * first and aims second, so aiming works from the new place. Positions too far from the wanted one
 * are fixed by a jump instead of a walk. With no rider nothing happens, and the helpers below rely
 * on update having checked that.
 */
#include "world/RobotFollow.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "level/HealthManager.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineModule.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/physics/CharacterController.h"
#include "world/Facing.h"

namespace game {

namespace {

// The rider's heading along the ground, or nothing while it points straight up or down.
glm::vec3 flatForward(const platform::Node& node) {
    // Dropping the height and normalising gives a unit vector on the ground; a near-vertical
    // heading falls back to world +Z.
    glm::vec3 f = node.forward();
    f.y = 0;
    const float length = glm::length(f);
    return length > 1e-4f ? f / length : glm::vec3(0, 0, 1);
}

}  // namespace

void RobotFollow::describe(platform::TypeInfo<RobotFollow>& t) {
    t.field("rider", &RobotFollow::rider)
        .field("offset", &RobotFollow::offset)
        .field("catchUp", &RobotFollow::catchUp)
        .field("teleportDistance", &RobotFollow::teleportDistance)
        .field("aimRange", &RobotFollow::aimRange)
        .field("aimAngle", &RobotFollow::aimAngle)
        .field("turnRate", &RobotFollow::turnRate)
        .field("aimHeight", &RobotFollow::aimHeight)
        .field("aimTarget", &RobotFollow::aimTarget);
}

void RobotFollow::start() {
    capsule_ = getComponent<platform::CharacterController>();
    if (platform::Node* r = rider.get()) {
        lastRider_ = r->position();
        hop(wantedPosition());
        // The angle is taken from X and Z, so a heading along +X gives 90 degrees about Y, which
        // turns +Z onto +X.
        node().setRotation(
            glm::angleAxis(std::atan2(flatForward(*r).x, flatForward(*r).z), glm::vec3(0, 1, 0)));
        started_ = true;
    }
}

glm::vec3 RobotFollow::wantedPosition() const {
    const platform::Node& r = *rider.get();
    const glm::vec3 ahead = flatForward(r);
    // A quarter turn on the ground: ahead along +Z gives right along +X. An offset of (2, 1, -3)
    // is then 2 to the right, 1 up and 3 behind.
    const glm::vec3 right(ahead.z, 0, -ahead.x);
    return r.position() + right * offset.x + glm::vec3(0, offset.y, 0) + ahead * offset.z;
}

void RobotFollow::hop(const glm::vec3& to) {
    node().setPosition(to);
    // The capsule, like a body, keeps its own copy of where it is.
    for (platform::EngineModule* m : engine().modules()) {
        m->objectTeleported(engine(), object());
    }
}

void RobotFollow::update() {
    platform::Node* r = rider.get();
    if (r == nullptr) {
        return;
    }
    const float dt = engine().time().deltaTime();
    if (!started_) {
        // The rider may be missing when start first runs, so it is retried here until it succeeds.
        start();
        return;
    }
    if (dt <= 0) {
        return;  // paused: hold still
    }
    follow(dt);
    aim(dt);
}

void RobotFollow::follow(float dt) {
    platform::Node& r = *rider.get();
    const glm::vec3 riderMoved = r.position() - lastRider_;
    // Stored before the possible jump below, so the next frame's motion is measured from here and
    // the jump is not followed by a second shift.
    lastRider_ = r.position();
    const glm::vec3 wanted = wantedPosition();
    const glm::vec3 here = node().position();
    if (glm::distance(here, wanted) > teleportDistance) {
        hop(wanted);
        return;
    }
    // Carried by the rider's motion, then the rest of the way eased in: at speed it keeps its
    // place instead of trailing behind by the easing's lag.
    const glm::vec3 ease = (wanted - (here + riderMoved)) * std::min(1.0f, catchUp * dt);
    // If the rider moved 1 m, 2 m remain after that and catchUp * dt is 0.1, the total is 1.2 m
    // along a straight line. The cap of 1 on the easing prevents overshooting.
    const glm::vec3 delta = riderMoved + ease;
    if (platform::CharacterController* capsule = capsule_.get();
        capsule != nullptr && capsule->isActiveAndEnabled()) {
        capsule->move(delta);
    } else {
        node().setPosition(here + delta);
    }
}

void RobotFollow::aim(float dt) {
    platform::Node& r = *rider.get();
    const glm::vec3 ahead = flatForward(r);
    // Aimed from the height its rounds leave at, so they fly at the target and not over it.
    const glm::vec3 from = node().position() + glm::vec3(0, aimHeight, 0);
    // Comparing cosines avoids an arccosine per marker: 60 degrees gives 0.5, and a smaller dot
    // product lies outside the cone. The limit applies to either side of the rider's heading, not
    // the companion's own.
    const float cosLimit = std::cos(glm::radians(aimAngle));
    platform::SceneObject* best = nullptr;
    float bestDistance = aimRange;
    for (platform::MinimapMarker* marker : platform::MinimapMarker::shown()) {
        platform::SceneObject& o = marker->object();
        if (!o.compareTag("Enemy")) {
            continue;
        }
        // An enemy without a HealthManager still counts as a target.
        if (const auto* health = o.getComponent<HealthManager>();
            health != nullptr && health->characterDead) {
            continue;
        }
        const glm::vec3 to = aimPoint(o) - from;
        glm::vec3 flat(to.x, 0, to.z);
        const float d = glm::length(to);
        const float flatLength = glm::length(flat);
        // As bestDistance starts at aimRange, one test covers both range and nearest so far. A
        // target almost straight above or below has no usable ground direction and is skipped
        // before the division.
        if (d >= bestDistance || flatLength < 1e-3f ||
            glm::dot(flat / flatLength, ahead) < cosLimit) {
            continue;
        }
        best = &o;
        bestDistance = d;
    }
    // Refreshed every aiming pass, and null when no enemy qualifies; the companion then looks
    // along the rider's heading.
    aimTarget = best;
    const glm::vec3 look = best != nullptr ? aimPoint(*best) - from : ahead;
    // When the look direction yields no rotation, the present one is kept.
    if (const auto wanted = lookRotation(look)) {
        // Turns a fraction of the remaining way each frame; the clamp stops a long frame from
        // turning past the target.
        node().setRotation(
            glm::slerp(node().rotation(), *wanted, std::clamp(turnRate * dt, 0.0f, 1.0f)));
    }
}

}  // namespace game
