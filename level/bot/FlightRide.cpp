#include "level/bot/FlightRide.h"

#include <algorithm>
#include <cmath>

#include "level/bot/BotHands.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {

using platform::Key;

// The player's rounds fly at about this speed (metres a second), for the lead.
constexpr float kRoundSpeed = 160;
constexpr float kFireRange = 230;
// It fires while its rounds would pass within this many metres of the target's middle.
constexpr float kFireMiss = 14;
constexpr float kFireCone = 30;
// How fast the flight stick follows its keys, per second (the on-screen stick's keyResponse).
constexpr float kKeyResponse = 6;
// The climb (degrees) a full pull of the stick holds.
constexpr float kFullPitch = 35;
// Below this height over the ground it climbs whatever it is after.
constexpr float kFloor = 30;
constexpr float kCeiling = 110;
// Circling an enemy nearer than this (metres) for this long without getting it in front, it
// flies straight out for a while.
constexpr float kTooNear = 90;
constexpr float kCircleSeconds = 3;
constexpr float kExtendSeconds = 2.0f;

float bearing(const glm::vec3& f, const glm::vec3& d) {
    return std::atan2(f.z * d.x - f.x * d.z, f.x * d.x + f.z * d.z);
}

float elevation(const glm::vec3& v) {
    return std::atan2(v.y, std::hypot(v.x, v.z));
}

}  // namespace

void FlightRide::ride(const BotView& view, BotHands& hands, float dt) {
    // The nearest enemy in sight, keeping the one it is after unless another is much nearer;
    // a new one resets the lead.
    const BotView::Target* target = nullptr;
    const BotView::Target* current = nullptr;
    for (const BotView::Target& t : view.targets) {
        if (target == nullptr || glm::distance(t.position, view.position) <
                                     glm::distance(target->position, view.position)) {
            target = &t;
        }
        if (t.object.get() == target_.get()) {
            current = &t;
        }
    }
    if (current != nullptr && target != nullptr &&
        glm::distance(current->position, view.position) <
            2.0f * glm::distance(target->position, view.position)) {
        target = current;
    }
    if (target == nullptr || target->object.get() != target_.get()) {
        knowTarget_ = false;
    }
    target_ = target ? target->object.get() : nullptr;

    glm::vec3 goal = view.position + view.forward * 100.0f;
    float distance = 0;
    if (target != nullptr) {
        const glm::vec3 velocity =
            knowTarget_ && dt > 0 ? (target->aim - lastTargetAt_) / dt : glm::vec3(0);
        lastTargetAt_ = target->aim;
        knowTarget_ = true;
        distance = glm::distance(target->aim, view.position);
        goal = target->aim + velocity * (distance / kRoundSpeed);
    }
    glm::vec3 to = goal - view.position;
    extending_ = std::max(0.0f, extending_ - dt);
    if (target != nullptr && extending_ <= 0 && distance < kTooNear && dt > 0) {
        const float off =
            std::acos(std::clamp(glm::dot(glm::normalize(to), view.forward), -1.0f, 1.0f));
        circling_ = off > glm::radians(kFireCone) ? circling_ + dt : 0.0f;
        if (circling_ > kCircleSeconds) {
            extending_ = kExtendSeconds;
            circling_ = 0;
        }
    }
    if (extending_ > 0) {
        // Straight on, level, away from it.
        goal = view.position + glm::vec3(view.forward.x, 0, view.forward.z) * 100.0f;
        to = goal - view.position;
    }

    // What is below and ahead, as a pilot sees it out of the window.
    platform::RaycastHit below;
    const float height = platform::Physics::raycast(view.position, glm::vec3(0, -1, 0), 500, &below)
                             ? below.distance
                             : 500.0f;
    platform::RaycastHit ahead;
    const bool wall = platform::Physics::raycast(view.position + view.forward * 6.0f, view.forward,
                                                 110, &ahead) &&
                      ahead.rigidbody.get() == nullptr;  // the town, not a plane or a round
    if (wall) {
        avoiding_ = 1.5f;
    }
    avoiding_ = std::max(0.0f, avoiding_ - dt);

    // With the stick the aircraft takes an attitude (simple control): the bank turns it, the
    // stick's pull sets the climb. So the bank follows the bearing of the goal and the pull its
    // elevation.
    float bank = std::clamp(bearing(view.forward, to) / glm::radians(30.0f), -1.0f, 1.0f);
    const float wantedClimb = elevation(to);
    const float climb = elevation(view.forward);
    float pitch = std::clamp(
        (wantedClimb + 0.5f * (wantedClimb - climb)) / glm::radians(kFullPitch), -1.0f, 1.0f);
    if (avoiding_ > 0) {
        pitch = 1;
        bank = 0.8f;
    }
    if (height < kFloor) {
        pitch = std::max(pitch, 0.8f);
    } else if (view.position.y > kCeiling) {
        pitch = std::min(pitch, -0.4f);
    }
    // Pulling the stick back (Down) lifts the nose; pushing it (Up) dips it.
    hands.ease(-pitch, Key::Down, Key::Up, pitchCarry_, kKeyResponse, kKeyResponse, dt);
    hands.ease(bank, Key::Left, Key::Right, bankCarry_, kKeyResponse, kKeyResponse, dt);

    bool fire = false;
    if (target != nullptr && distance < kFireRange) {
        const float off =
            std::acos(std::clamp(glm::dot(glm::normalize(to), view.forward), -1.0f, 1.0f));
        fire = off < glm::radians(kFireCone) &&
               (distance * std::sin(off) < kFireMiss || off < glm::radians(kFireCone / 2));
    }
    hands.hold(Key::F, fire);
}

}  // namespace game
