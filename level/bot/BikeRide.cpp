#include "level/bot/BikeRide.h"

#include <algorithm>
#include <cmath>

#include "level/bot/BotHands.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavigationModule.h"

namespace game {

namespace {

using platform::Key;

constexpr float kReplanSeconds = 0.8f;
// How fast the bike's steering follows the steering buttons, and back to the middle, per
// second (as a rider learns it).
constexpr float kSteerRise = 5;
constexpr float kSteerFall = 7.5f;
// Metres a bike keeps from the walls when it turns a corner.
constexpr float kClearance = 2.2f;
// Seconds without getting nearer its target before it tries another.
constexpr float kGiveUpSeconds = 9;
// Metres: how far from a gunman it stops to shoot, and how far behind a gangster car it keeps.
constexpr float kGunmanStop = 15;
constexpr float kTrailDistance = 20;
// Hurt below this health, it keeps out of the gunners' reach (a gangster's gun carries 26 to
// 36 m by the city, a gunman's pistol 18 m) and leaves the shooting to the robot's longer aim,
// as a rider learns to after a few hard hits.
constexpr float kWaryHealth = 70;
constexpr float kWaryTrail = 38;
constexpr float kWaryStop = 21;
// The fire button goes down for a target this near (metres) and this close to straight ahead.
constexpr float kFireRange = 42;
constexpr float kFireAngle = 70;

glm::vec2 flat(const glm::vec3& v) {
    return {v.x, v.z};
}

// The signed angle (radians) from heading `f` to direction `d` across the ground, positive to
// the right.
float bearing(const glm::vec3& f, const glm::vec3& d) {
    return std::atan2(f.z * d.x - f.x * d.z, f.x * d.x + f.z * d.z);
}

}  // namespace

void BikeRide::choose(const BotView& view) {
    auto* nav = engine_.module<platform::NavigationModule>();
    struct Option {
        platform::SceneObject* object;
        float cost;
        std::vector<glm::vec3> path;
    };
    std::vector<Option> options;
    for (const BotView::Target& t : view.targets) {
        if (givenUpFor_ > 0 && t.object.get() == givenUp_.get() && view.targets.size() > 1) {
            continue;
        }
        Option o{t.object.get(), glm::distance(flat(view.position), flat(t.position)) * 1.4f, {}};
        if (nav != nullptr && nav->hasNavMesh()) {
            platform::NavPath p = nav->findPath(view.position, t.position);
            if (p.status != platform::NavPathStatus::None && p.corners.size() >= 2) {
                o.cost = p.length() + (p.status == platform::NavPathStatus::Partial ? 80.0f : 0.0f);
                o.path = std::move(p.corners);
            }
        }
        // A target behind costs a turn round.
        if (std::abs(bearing(view.forward, t.position - view.position)) > glm::radians(100.0f)) {
            o.cost += 25;
        }
        options.push_back(std::move(o));
    }
    const Option* best = nullptr;
    const Option* current = nullptr;
    for (const Option& o : options) {
        if (best == nullptr || o.cost < best->cost) {
            best = &o;
        }
        if (o.object == target_.get()) {
            current = &o;
        }
    }
    // Keep the target it has unless another is clearly nearer: changing its mind every moment
    // would have it weave between two.
    if (current != nullptr && best != nullptr && best->cost > current->cost * 0.7f) {
        best = current;
    }
    if (best == nullptr || best->object != target_.get()) {
        closest_ = 1e30f;
        noProgress_ = 0;
    }
    target_ = best ? best->object : nullptr;
    cost_ = best ? best->cost : 0;
    path_ = best ? best->path : std::vector<glm::vec3>{};
    keepClear(path_);
}

void BikeRide::keepClear(std::vector<glm::vec3>& path) const {
    auto* nav = engine_.module<platform::NavigationModule>();
    if (nav == nullptr || path.size() < 3) {
        return;
    }
    for (std::size_t i = 1; i + 1 < path.size(); ++i) {
        glm::vec3 push(0);
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * glm::radians(45.0f);
            const glm::vec3 d(std::sin(a), 0, std::cos(a));
            platform::NavRaycastHit hit = nav->raycast(path[i], path[i] + d * kClearance);
            if (hit.started && hit.blocked) {
                push -= d * (kClearance - hit.distance);
            }
        }
        if (glm::length(push) > 1e-3f) {
            const glm::vec3 moved =
                path[i] + glm::normalize(push) * std::min(glm::length(push), kClearance);
            if (auto on = nav->samplePosition(moved, 1.0f)) {
                path[i] = *on;
            }
        }
    }
}

glm::vec3 BikeRide::pathPoint(const glm::vec3& from, float ahead) const {
    if (path_.size() < 2) {
        return path_.empty() ? from : path_.back();
    }
    // The nearest point of the path, then `ahead` metres on along it.
    std::size_t seg = 0;
    float bestD = 1e30f;
    float bestT = 0;
    for (std::size_t i = 0; i + 1 < path_.size(); ++i) {
        const glm::vec2 a = flat(path_[i]), b = flat(path_[i + 1]), p = flat(from);
        const glm::vec2 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::distance(p, a + ab * t);
        if (d < bestD) {
            bestD = d;
            seg = i;
            bestT = t;
        }
    }
    glm::vec3 at = path_[seg] + (path_[seg + 1] - path_[seg]) * bestT;
    float left = ahead;
    for (std::size_t i = seg; i + 1 < path_.size(); ++i) {
        const glm::vec3 next = path_[i + 1];
        const float d = glm::distance(flat(at), flat(next));
        if (d >= left) {
            return at + (next - at) * (left / std::max(d, 1e-4f));
        }
        left -= d;
        at = next;
    }
    return path_.back();
}

float BikeRide::cornerAhead(const glm::vec3& from, const glm::vec3& heading) const {
    // The sharpest turn the path asks for within the next 30 m.
    float sharpest = 0;
    glm::vec3 dir = heading;
    const glm::vec3 a = pathPoint(from, 0);
    for (float s = 8; s <= 30; s += 7) {
        const glm::vec3 b = pathPoint(from, s);
        const glm::vec3 d = b - a;
        if (glm::length(flat(d)) > 1) {
            sharpest = std::max(sharpest, std::abs(bearing(dir, d)));
        }
    }
    return sharpest;
}

glm::vec3 BikeRide::avoid(const BotView& view, const glm::vec3& aim,
                          const glm::vec3* targetAt) const {
    glm::vec2 dir = flat(aim - view.position);
    const float length = glm::length(dir);
    if (length < 1e-3f) {
        return aim;
    }
    dir /= length;
    const glm::vec2 right(dir.y, -dir.x);
    glm::vec2 shift(0);
    for (const BotView::Hazard& h : view.hazards) {
        if (targetAt != nullptr && glm::distance(flat(h.position), flat(*targetAt)) < 3.5f) {
            continue;  // the target's own car: kept off by the speed instead
        }
        const glm::vec2 rel = flat(h.position - view.position);
        const float along = glm::dot(rel, dir);
        if (along < 0.5f || along > std::min(28.0f, length + 4)) {
            continue;
        }
        const float side = glm::dot(rel, right);
        const float clear = h.radius + 2.0f;
        if (std::abs(side) < clear) {
            // Steer to the side it is not on, the more the nearer it is.
            const float push = (clear - std::abs(side) + 0.8f) * (side >= 0 ? -1.0f : 1.0f);
            shift += right * push * std::clamp(1.4f - along / 28.0f, 0.4f, 1.0f);
        }
    }
    return aim + glm::vec3(shift.x, 0, shift.y);
}

void BikeRide::ride(const BotView& view, BotHands& hands, float dt) {
    replan_ -= dt;
    givenUpFor_ = std::max(0.0f, givenUpFor_ - dt);
    bool targetGone = target_.get() == nullptr;
    if (!targetGone) {
        targetGone =
            std::none_of(view.targets.begin(), view.targets.end(),
                         [&](const BotView::Target& t) { return t.object.get() == target_.get(); });
    }
    if (replan_ <= 0 || targetGone) {
        choose(view);
        replan_ = kReplanSeconds;
    }
    const BotView::Target* target = nullptr;
    for (const BotView::Target& t : view.targets) {
        if (t.object.get() == target_.get()) {
            target = &t;
        }
    }

    // A target it has not got any nearer to for a long while is left for another for a time
    // (something in the way it cannot see round).
    if (target != nullptr) {
        const float d = glm::distance(flat(view.position), flat(target->position));
        if (d < closest_ - 2) {
            closest_ = d;
            noProgress_ = 0;
        } else {
            noProgress_ += dt;
        }
        if (noProgress_ > kGiveUpSeconds && d > kGunmanStop + 8) {
            givenUp_ = target_;
            givenUpFor_ = kGiveUpSeconds * 1.5f;
            noProgress_ = 0;
            replan_ = 0;
        }
    }

    const float speed = view.speed;
    float wanted = 24;
    glm::vec3 aim = view.position + view.forward * 10.0f;
    if (target != nullptr) {
        const float look = std::clamp(speed * 0.7f, 6.0f, 15.0f);
        aim = pathPoint(view.position, look);
        const float d = glm::distance(flat(view.position), flat(target->position));
        const bool straight = [&] {
            auto* nav = engine_.module<platform::NavigationModule>();
            if (nav == nullptr || !nav->hasNavMesh()) {
                return true;
            }
            platform::NavRaycastHit hit = nav->raycast(view.position, target->position);
            return hit.started && !hit.blocked;
        }();
        const bool wary = view.health && *view.health < kWaryHealth;
        const float trail = wary ? kWaryTrail : kTrailDistance;
        const float stop = wary ? kWaryStop : kGunmanStop;
        if (d < 40 && straight) {
            if (target->driving) {
                // Trail the car: aim at a point behind it and match its pace.
                const glm::vec3 carAhead = target->object.get()->node().forward();
                aim = target->position - carAhead * (trail * 0.6f);
                wanted = d > trail + 6 ? 22.0f : (d > trail ? 12.0f : 6.0f);
                if (d < trail * 0.7f) {
                    wanted = 0;
                    // Too near a car that has stopped (held up, or waiting in a jam) and not
                    // in front: roll on round to bring it in front rather than sit under its
                    // gun.
                    if (std::abs(bearing(view.forward, target->position - view.position)) >
                        glm::radians(kFireAngle * 0.7f)) {
                        wanted = 5;
                    }
                }
            } else {
                aim = target->position;
                wanted = std::clamp((d - stop) * 0.8f, 0.0f, 18.0f);
                // Stopped, a bike cannot turn: it keeps rolling slowly until he is in front.
                if (std::abs(bearing(view.forward, target->position - view.position)) >
                    glm::radians(kFireAngle * 0.7f)) {
                    wanted = std::max(wanted, 5.0f);
                }
            }
        }
        aim = avoid(view, aim, &target->position);
        const float corner = cornerAhead(view.position, view.forward);
        if (d >= 40 || !straight) {
            wanted = corner > glm::radians(60.0f) ? 8.0f
                                                  : (corner > glm::radians(30.0f) ? 13.0f : 24.0f);
        }
    } else {
        wanted = 8;
        aim = avoid(view, aim, nullptr);
    }

    const float error = bearing(view.forward, aim - view.position);
    if (std::abs(error) > glm::radians(45.0f)) {
        wanted = std::min(wanted, 7.0f);
    }

    // Held up: back off for a moment, steering the other way, then try again.
    const bool wantsToGo = wanted > 2;
    if (reversing_ > 0) {
        reversing_ -= dt;
        hands.hold(Key::W, false);
        hands.hold(Key::S, true);
        hands.ease(reverseSteer_, Key::A, Key::D, steerCarry_, kSteerRise, kSteerFall, dt);
        stuck_ = 0;
    } else {
        if (wantsToGo && speed < 0.8f) {
            stuck_ += dt;
        } else {
            stuck_ = std::max(0.0f, stuck_ - dt);
        }
        if (stuck_ > 1.2f) {
            // Back off turned away from where it wants to go, a little longer each time in a
            // row (every other time the other way), so it works its way out of a corner.
            ++reverses_;
            reversing_ = 1.0f + 0.3f * static_cast<float>(std::min(reverses_, 5));
            reverseSteer_ = (error > 0 ? -1.0f : 1.0f) * (reverses_ % 3 == 0 ? -1.0f : 1.0f);
            stuck_ = 0;
        }
        if (speed > 6) {
            reverses_ = 0;
        }
        const float steer =
            std::clamp(error / glm::radians(speed < 6 ? 30.0f : 18.0f), -1.0f, 1.0f);
        hands.ease(steer, Key::A, Key::D, steerCarry_, kSteerRise, kSteerFall, dt);
        hands.hold(Key::W, speed < wanted - 0.5f);
        hands.hold(Key::S, speed > wanted + 2.5f);
    }

    // Fire at whatever target is near and in front.
    bool fire = false;
    for (const BotView::Target& t : view.targets) {
        const glm::vec3 to = t.aim - view.position;
        if (glm::length(to) < kFireRange &&
            std::abs(bearing(view.forward, to)) < glm::radians(kFireAngle)) {
            fire = true;
        }
    }
    hands.hold(Key::F, fire);
}

}  // namespace game
