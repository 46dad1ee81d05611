/*
 * Flies an aircraft by writing stick-like inputs to its controller in each physics step. start()
 * turns the route into a list of points; after that fixedUpdate() asks goal() for a point in the
 * world and steer() turns that point into bank, pitch and throttle. Two timers in goal() decide
 * between chasing the target and flying the route, and a dead aircraft gets neutral inputs
 * instead.
 */
#include "world/EnemyPilot.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "level/HealthManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/AircraftController.h"
#include "platform/packages/AircraftDamage.h"

namespace game {

namespace {
// Seconds a pilot that broke off keeps away before it may turn in again.
constexpr float kBreakOffSeconds = 3;
}  // namespace

void EnemyPilot::describe(platform::TypeInfo<EnemyPilot>& t) {
    t.field("route", &EnemyPilot::route)
        .field("target", &EnemyPilot::target)
        .field("firstPoint", &EnemyPilot::firstPoint)
        .field("reachDistance", &EnemyPilot::reachDistance)
        .field("chaseDistance", &EnemyPilot::chaseDistance)
        .field("breakOffDistance", &EnemyPilot::breakOffDistance)
        .field("attackSeconds", &EnemyPilot::attackSeconds)
        .field("patrolSeconds", &EnemyPilot::patrolSeconds)
        .field("lead", &EnemyPilot::lead)
        .field("fullBankAngle", &EnemyPilot::fullBankAngle)
        .field("fullPitchAngle", &EnemyPilot::fullPitchAngle)
        .field("currentPoint", &EnemyPilot::currentPoint)
        .field("attacking", &EnemyPilot::attacking);
}

void EnemyPilot::start() {
    flight_ = getComponent<platform::AircraftController>();
    if (!flight_) {
        platform::Log::warning("COMBAT: EnemyPilot on \"" + object().path() +
                               "\" has no AircraftController to fly");
    }
    points_.clear();
    if (platform::Node* r = route.get()) {
        // The positions are read once here, so way-points moved later do not change the route.
        for (const auto& child : r->object().children()) {
            points_.push_back(child->node().position());
        }
    }
    if (points_.empty()) {
        platform::Log::warning("COMBAT: EnemyPilot on \"" + object().path() +
                               "\" has no route to fly; it circles where it is");
    }
    // The double remainder wraps either way: with 5 points, 7 becomes 2, and -1 becomes -1 + 5 =
    // 4. Without points the index stays 0 and goal() must not use it.
    const int n = static_cast<int>(points_.size());
    currentPoint = n > 0 ? ((firstPoint % n) + n) % n : 0;
}

bool EnemyPilot::dead() const {
    if (const auto* health = getComponent<HealthManager>(); health && health->characterDead) {
        return true;
    }
    const auto* damage = getComponent<platform::AircraftDamage>();
    return damage != nullptr && damage->isDead;
}

// Advances the timers and the way-point by one physics step, so it has to be called once per step.
glm::vec3 EnemyPilot::goal() {
    const glm::vec3 here = node().position();
    const float dt = engine().time().fixedDeltaTime();
    breakOffTimer_ = std::max(0.0f, breakOffTimer_ - dt);
    attacking = false;
    if (platform::SceneObject* player = target.get();
        player != nullptr && player->activeInHierarchy() && !HealthManager::playerDead) {
        const glm::vec3 at = player->node().position();
        // The target's velocity comes from its movement since the last sample and is zero on the
        // first one. Moving 0.8 m in a 0.02 s step gives 40 m/s, so a lead of 0.4 aims 16 m ahead.
        const glm::vec3 velocity = knowTarget_ && dt > 0 ? (at - lastTarget_) / dt : glm::vec3(0);
        lastTarget_ = at;
        knowTarget_ = true;
        const float d = glm::distance(here, at);
        // The timer test keeps the countdown from restarting while the player is still close.
        // Setting the timer also fails the chase test below, so the turn away starts in this very
        // step.
        if (d < breakOffDistance && breakOffTimer_ <= 0) {
            breakOffTimer_ = kBreakOffSeconds;
            attackTimer_ = 0;
        }
        if (d < chaseDistance && breakOffTimer_ <= 0) {
            // Counts attacking steps and keeps its value when the player slips out of range, so a
            // pass resumed later has less time left.
            attackTimer_ += dt;
            if (attackTimer_ > attackSeconds) {
                // Long enough on this pass: off to patrol a while.
                attackTimer_ = 0;
                // Shares the timer with breaking off, so neither a chase nor a new break-off
                // starts until the patrol time has run out.
                breakOffTimer_ = patrolSeconds;
            } else {
                attacking = true;
                return at + velocity * lead;
            }
        }
    }
    if (points_.empty()) {
        // This point moves along with the aircraft, at a steady bearing of atan(60 / 100), about
        // 31 degrees; with fullBankAngle at 40 that holds a bank of about 0.77.
        return here + node().forward() * 100.0f + node().right() * 60.0f;
    }
    if (glm::distance(here, points_[static_cast<std::size_t>(currentPoint)]) < reachDistance) {
        currentPoint = (currentPoint + 1) % static_cast<int>(points_.size());
    }
    return points_[static_cast<std::size_t>(currentPoint)];
}

void EnemyPilot::steer(platform::AircraftController& flight, const glm::vec3& at) {
    // The inverse rotation brings the offset into the aircraft's own axes, where +Z is ahead, so
    // the angles below are errors relative to its nose.
    const glm::vec3 local = glm::inverse(node().rotation()) * (at - node().position());
    const float yaw = std::atan2(local.x, local.z);
    const float pitch = std::atan2(local.y, std::hypot(local.x, local.z));
    // With fullBankAngle at 40, a bearing of 20 degrees gives 0.5 and one of 60 is clamped to 1.
    const float bank = std::clamp(yaw / glm::radians(fullBankAngle), -1.0f, 1.0f);
    flight.simpleControl = true;
    flight.directVelocity = false;
    flight.axisInput =
        glm::vec2(bank, std::clamp(pitch / glm::radians(fullPitchAngle), -1.0f, 1.0f));
    flight.turnInput = bank;
    // Far behind its goal it opens up; lined up on the player it holds its speed for the shot.
    flight.throttleInput = std::abs(yaw) > glm::radians(90.0f) ? 0.5f : (attacking ? 0.0f : 0.3f);
}

void EnemyPilot::fixedUpdate() {
    platform::AircraftController* flight = flight_.get();
    if (flight == nullptr) {
        return;
    }
    if (dead()) {
        // The inputs are stored fields, so the last ones are overwritten rather than left in
        // place.
        flight->axisInput = glm::vec2(0);
        flight->turnInput = 0;
        flight->throttleInput = 0;
        return;
    }
    // goal() finishes before steer() starts, so the throttle choice sees this step's attacking
    // flag.
    steer(*flight, goal());
}

}  // namespace game
