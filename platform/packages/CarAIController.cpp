#include "platform/packages/CarAIController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/nav/NavigationModule.h"
#include "platform/packages/CarController.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;

glm::vec3 flat(const glm::vec3& v) {
    return {v.x, 0, v.z};
}

glm::vec3 flatDirection(const glm::vec3& v, const glm::vec3& fallback) {
    glm::vec3 f = flat(v);
    const float len = glm::length(f);
    return len > 1e-4f ? f / len : fallback;
}

// Positive when `to` lies to the right of `heading` (both across the ground).
float signedAngle(const glm::vec3& heading, const glm::vec3& to) {
    return std::atan2(glm::cross(heading, to).y, glm::dot(heading, to));
}

}  // namespace

void CarAIController::describe(TypeInfo<CarAIController>& t) {
    t.field("waypoints", &CarAIController::waypoints)
        .field("path", &CarAIController::path)
        .field("destination", &CarAIController::destination)
        .field("loop", &CarAIController::loop)
        .field("targetSpeed", &CarAIController::targetSpeed)
        .field("cornerSpeed", &CarAIController::cornerSpeed)
        .field("reachDistance", &CarAIController::reachDistance)
        .field("lookAhead", &CarAIController::lookAhead)
        .field("avoidObstacles", &CarAIController::avoidObstacles)
        .field("stuckSeconds", &CarAIController::stuckSeconds)
        .field("reverseSeconds", &CarAIController::reverseSeconds)
        .field("currentWaypoint", &CarAIController::currentWaypoint)
        .field("reached", &CarAIController::reached)
        .field("laps", &CarAIController::laps)
        .field("finished", &CarAIController::finished)
        .field("reversing", &CarAIController::reversing);
}

void CarAIController::onEnable() {
    CarController* car = getComponent<CarController>();
    if (car == nullptr) {
        if (!routeReported_) {
            routeReported_ = true;
            Log::error("PACKAGES: \"" + object().path() +
                       "\": CarAIController needs a CarController on its object; it does not "
                       "drive");
        }
        return;
    }
    car->brake = 0;
    car->handBrake = false;
    stuckTimer_ = reverseTimer_ = flippedTimer_ = 0;
    reversing = false;
    // The route is built at the first physics step, once the scene's navigation mesh is in.
}

void CarAIController::onDisable() {
    if (CarController* car = getComponent<CarController>()) {
        park(*car);
    }
    reversing = false;
}

void CarAIController::park(CarController& car) {
    car.throttle = 0;
    car.brake = 1;
    car.handBrake = true;
    car.steering = 0;
}

bool CarAIController::buildRoute() {
    nodes_.clear();
    corners_.clear();
    navRoute_ = false;
    for (const Ref<Node>& n : waypoints) {
        if (n) {
            nodes_.push_back(n);
        }
    }
    if (nodes_.empty()) {
        if (Node* p = path.get()) {
            for (std::size_t i = 0; i < p->childCount(); ++i) {
                nodes_.push_back(Ref<Node>(p->child(i)));
            }
        }
    }
    if (!nodes_.empty()) {
        currentWaypoint = std::clamp(currentWaypoint, 0, static_cast<int>(nodes_.size()) - 1);
        if (loop && reached == 0) {
            currentWaypoint = nearestLeg();
        }
        return true;
    }
    if (destination) {
        navRoute_ = true;
        return planToDestination(node().position());
    }
    if (!routeReported_) {
        routeReported_ = true;
        Log::error("PACKAGES: \"" + object().path() +
                   "\": CarAIController has no route (waypoints, path and destination are all "
                   "empty, or the path has no children); the car stands");
    }
    return false;
}

bool CarAIController::planToDestination(const glm::vec3& from) {
    Node* goal = destination.get();
    NavigationModule* nav = engine().module<NavigationModule>();
    corners_.clear();
    currentWaypoint = 0;
    if (goal == nullptr) {
        return false;
    }
    plannedFor_ = goal->position();
    NavPath planned;
    if (nav != nullptr && nav->hasNavMesh()) {
        planned = nav->findPath(from, plannedFor_);
    }
    if (planned.status == NavPathStatus::None || planned.corners.empty()) {
        if (!routeReported_) {
            routeReported_ = true;
            Log::error("PACKAGES: \"" + object().path() + "\": CarAIController: no way to \"" +
                       goal->object().path() +
                       (nav != nullptr && nav->hasNavMesh()
                            ? "\" on the navigation mesh"
                            : "\" (the scene has no navigation mesh)") +
                       "; the car stands");
        }
        return false;
    }
    routeReported_ = false;
    // The first corner is where the car stands.
    start_ = planned.corners.front();
    corners_.assign(planned.corners.begin() + 1, planned.corners.end());
    finished = corners_.empty();
    return true;
}

int CarAIController::nearestLeg() const {
    // A car set down anywhere on a loop joins it on the leg it is nearest, heading for that
    // leg's end, rather than crossing the map to the first way-point.
    const glm::vec3 at = flat(node().position());
    const std::size_t n = count();
    int best = 0;
    float bestDistance = 1e30f;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec3 a = flat(point((i + n - 1) % n));
        const glm::vec3 b = flat(point(i));
        const glm::vec3 ab = b - a;
        const float len2 = glm::dot(ab, ab);
        const float t = len2 > 1e-6f ? std::clamp(glm::dot(at - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        const float d = glm::distance(at, a + ab * t);
        if (d < bestDistance - 1e-3f) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::size_t CarAIController::count() const {
    return navRoute_ ? corners_.size() : nodes_.size();
}

glm::vec3 CarAIController::point(std::size_t index) const {
    if (navRoute_) {
        return corners_[index];
    }
    const Node* n = nodes_[index].get();
    return n != nullptr ? n->position() : node().position();
}

void CarAIController::fixedUpdate() {
    CarController* car = getComponent<CarController>();
    if (car == nullptr || !car->live()) {
        return;
    }
    const float dt = engine().time().fixedDeltaTime();
    if (!routeBuilt_) {
        // No route yet (nothing to drive, or no way there): look again now and then, as the
        // scene may yet give it one.
        retryTimer_ -= dt;
        if (retryTimer_ <= 0) {
            retryTimer_ = 1;
            start_ = node().position();
            routeBuilt_ = buildRoute();
        }
    }
    if (navRoute_ && destination) {
        // Follow a destination that moves, without planning every step.
        replanTimer_ += dt;
        if (replanTimer_ >= 1.0f) {
            replanTimer_ = 0;
            if (glm::distance(destination->position(), plannedFor_) > reachDistance) {
                finished = false;
                planToDestination(node().position());
            }
        }
    }
    if (!routeBuilt_ || count() == 0 || finished) {
        park(*car);
        return;
    }
    car->handBrake = false;
    drive(*car, dt);
}

void CarAIController::drive(CarController& car, float dt) {
    const glm::vec3 pos = node().position();
    const glm::vec3 heading = flatDirection(node().forward(), glm::vec3(0, 0, 1));
    // Its own reading of the speed: the car's `speed` field is kept per frame, this runs per step.
    const Rigidbody* body = getComponent<Rigidbody>();
    const float speed = body != nullptr ? glm::dot(body->velocity, node().forward()) : 0.0f;
    const std::size_t n = count();

    // Put back on its wheels a car that has come to rest on its side or roof.
    if (node().up().y < 0.3f) {
        flippedTimer_ += dt;
        if (flippedTimer_ > 2.0f) {
            flippedTimer_ = 0;
            if (Rigidbody* rb = getComponent<Rigidbody>()) {
                rb->velocity = rb->angularVelocity = glm::vec3(0);
                rb->setRotation(
                    glm::angleAxis(std::atan2(heading.x, heading.z), glm::vec3(0, 1, 0)));
                rb->setPosition(pos + glm::vec3(0, 1, 0));
            }
        }
        park(car);
        return;
    }
    flippedTimer_ = 0;

    // Way-points reached, or driven past (a car that overshoots does not circle back).
    for (std::size_t guard = 0; guard < n; ++guard) {
        const std::size_t i = static_cast<std::size_t>(currentWaypoint);
        const glm::vec3 target = point(i);
        const float d = glm::length(flat(target - pos));
        bool passed = false;
        if (i > 0 || (loop && !navRoute_)) {
            const glm::vec3 from = point(i > 0 ? i - 1 : n - 1);
            const glm::vec3 along = flatDirection(target - from, heading);
            passed = glm::dot(flat(pos - target), along) > 0 && d < reachDistance * 2.5f;
        }
        if (d >= reachDistance && !passed) {
            break;
        }
        ++reached;
        if (i + 1 < n) {
            currentWaypoint = static_cast<int>(i + 1);
        } else if (loop && !navRoute_) {
            currentWaypoint = 0;
            ++laps;
        } else {
            finished = true;
            park(car);
            return;
        }
    }

    const std::size_t i = static_cast<std::size_t>(currentWaypoint);
    const glm::vec3 target = point(i);
    const bool hasNext = i + 1 < n || (loop && !navRoute_);
    const glm::vec3 next = hasNext ? point((i + 1) % n) : target;
    const float distance = glm::length(flat(target - pos));

    // Pure pursuit along the route: from the point of the current leg nearest the car, a
    // look-ahead further along the route (round the next corner when it is near), so the car
    // holds its line on the straights and cuts the corners as a driver does.
    const glm::vec3 legStart = i > 0 ? point(i - 1) : (loop && !navRoute_ ? point(n - 1) : start_);
    const glm::vec3 leg = flat(target - legStart);
    const float legLength = glm::length(leg);
    float along = 0;
    if (legLength > 1e-3f) {
        along = std::clamp(glm::dot(flat(pos - legStart), leg) / legLength, 0.0f, legLength);
    }
    float ahead = std::max(lookAhead, 1.0f) + std::abs(speed) * 0.3f;
    glm::vec3 aim = target;
    if (legLength > 1e-3f && along + ahead < legLength) {
        aim = legStart + leg / legLength * (along + ahead);
        aim.y = target.y;
    } else if (hasNext) {
        const float rest = std::max(0.0f, along + ahead - legLength);
        const glm::vec3 seg = flat(next - target);
        const float len = glm::length(seg);
        aim = len > 1e-3f ? target + seg / len * std::min(rest, len) : target;
    }
    const glm::vec3 to = flat(aim - pos);
    const float alpha = signedAngle(heading, to);
    const float ld = std::max(glm::length(to), 1.0f);
    const float v = std::max(std::abs(speed), 3.0f);
    // Pure pursuit: the arc through the aim point, as a turning rate.
    float steer = v * 2 * std::sin(alpha) / ld / std::max(car.maxYawRate(v), 1e-3f);
    if (std::abs(alpha) > kPi / 3) {
        steer = alpha > 0 ? 1.0f : -1.0f;
    }
    steer = std::clamp(steer, -1.0f, 1.0f);

    // How fast it may go: the cruise, less while it points away from its aim, less into a
    // sharp corner (braking in time), less with something in the way.
    const float comfort = std::max(car.brakeDeceleration * 0.5f, 0.5f);
    const float cruise = std::max(targetSpeed, 0.0f);
    const float slow = std::clamp(cornerSpeed, 0.0f, cruise);
    float allowed = cruise;
    const float pointing = std::clamp(1 - std::abs(alpha) / (kPi / 2), 0.0f, 1.0f);
    allowed = std::min(allowed, slow + (cruise - slow) * pointing);
    float cornerLimit = 0;
    if (hasNext) {
        const glm::vec3 in = flatDirection(target - legStart, heading);
        const glm::vec3 out = flatDirection(next - target, in);
        const float turn = std::acos(std::clamp(glm::dot(in, out), -1.0f, 1.0f)) * 180 / kPi;
        const float sharp = std::clamp((turn - 15) / 75, 0.0f, 1.0f);
        cornerLimit = cruise + (slow - cruise) * sharp;
        if (turn > 90) {
            cornerLimit = slow * 0.7f;
        }
    }
    allowed =
        std::min(allowed, std::sqrt(cornerLimit * cornerLimit +
                                    2 * comfort * std::max(0.0f, distance - reachDistance / 2)));
    bool blocked = false;
    if (avoidObstacles) {
        const glm::vec3 nose = pos + glm::vec3(0, 0.7f, 0) + heading * (car.frontReach() + 0.2f);
        const float look = 4 + speed * speed / (2 * comfort);
        float hit = 0;
        glm::vec3 normal(0);
        // Something that faces the car: a wall it grazes along is no obstacle.
        if (car.probe(nose, heading, look, hit, normal) && normal.y < 0.6f &&
            glm::dot(normal, heading) < -0.5f) {
            const float room = std::max(0.0f, hit - 2.5f);
            allowed = std::min(allowed, std::sqrt(2 * comfort * room));
            blocked = room <= 0;
        }
    }

    float throttle = 0, brake = 0;
    const float err = allowed - speed;
    if (err > 0) {
        throttle = std::clamp(err / 2.5f, 0.0f, 1.0f);
    } else if (err < -1) {
        brake = std::clamp(-err / 4, 0.0f, 1.0f);
    }

    // Held up: back off, turning the nose toward the aim, then try again.
    if (reverseTimer_ > 0) {
        reverseTimer_ -= dt;
        const float elapsed = std::max(reverseSeconds, 0.0f) - reverseTimer_;
        if (reverseTimer_ <= 0 || (elapsed > 0.5f && std::abs(speed) < 0.2f)) {
            reverseTimer_ = 0;
            reversing = false;
        } else {
            car.throttle = -1;
            car.brake = 0;
            car.steering = std::abs(alpha) > 0.05f ? (alpha > 0 ? -1.0f : 1.0f) : -lastSteer_;
            return;
        }
    }
    // Held up: standing against something, or creeping without getting any nearer to the
    // way-point for a good while (nosing along a wall, caught on a corner).
    if (static_cast<int>(i) != progressPoint_ || distance < closest_ - 1) {
        progressPoint_ = static_cast<int>(i);
        closest_ = distance;
        noProgress_ = 0;
    } else {
        noProgress_ += dt;
    }
    bool held = false;
    if ((throttle > 0.2f || blocked) && std::abs(speed) < 0.8f) {
        stuckTimer_ += dt;
        held = stuckTimer_ > std::max(stuckSeconds, 0.1f);
    } else {
        stuckTimer_ = 0;
    }
    if (held || noProgress_ > std::max(stuckSeconds * 3, 3.0f)) {
        stuckTimer_ = noProgress_ = 0;
        closest_ = distance;
        reverseTimer_ = std::max(reverseSeconds, 0.1f);
        reversing = true;
    }
    lastSteer_ = steer;
    car.throttle = throttle;
    car.brake = brake;
    car.steering = steer;
}

}  // namespace platform
