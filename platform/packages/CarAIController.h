#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class CarController;
class Node;

/// The AI driver of the car-physics package: drives the CarController on its object through a
/// route. The route is `waypoints`, or else the direct children of `path` in child order, or
/// else the navigation mesh's path to `destination` (planned again when the destination moves);
/// way-points are driven round and round with `loop`, once without.
///
/// It steers for a point a little ahead on the route (cutting corners as a driver does), holds
/// `targetSpeed`, brakes in time for sharp corners (down to `cornerSpeed`) and for anything
/// standing in its way, and when it has been held up for `stuckSeconds` (or has crept along
/// for three times that without getting nearer its way-point) it backs off for
/// `reverseSeconds`, turning, and tries again. A car set down anywhere on a loop joins it at
/// the leg it is nearest. A car left on its side or roof is put back on its
/// wheels.
///
/// Switched on and off as a component: disabled, it brakes and stands; enabled again, it drives
/// on to the way-point it was heading for. The level's play button and the cut-scene's chase
/// enable every CarAIController in the scene (scene files give it `"enabled": false` until then).
///
/// An empty route, a missing CarController or an unreachable destination is one `PACKAGES:`
/// line; the car then stands.
class CarAIController : public Component {
public:
    std::vector<Ref<Node>> waypoints;
    /// An object whose direct children are the way-points, used when `waypoints` is empty.
    Ref<Node> path;
    /// Where to drive along the navigation mesh when there are no way-points.
    Ref<Node> destination;
    bool loop = true;
    /// Cruising speed, m/s.
    float targetSpeed = 14;
    /// The slowest it takes a right-angle corner, m/s.
    float cornerSpeed = 6;
    /// A way-point counts as reached this close, metres (across the ground).
    float reachDistance = 4;
    /// How far ahead along the route it aims, metres.
    float lookAhead = 6;
    /// Slow down for bodies and walls straight ahead.
    bool avoidObstacles = true;
    float stuckSeconds = 1.5f;
    float reverseSeconds = 1.2f;

    // ---- read-only ----
    /// The way-point being driven to (its index in the route).
    int currentWaypoint = 0;
    /// Way-points reached so far, and rounds completed.
    int reached = 0;
    int laps = 0;
    /// A route driven once has been driven to its end.
    bool finished = false;
    /// Backing off after being held up.
    bool reversing = false;

    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;

    static void describe(TypeInfo<CarAIController>& t);

private:
    bool buildRoute();
    bool planToDestination(const glm::vec3& from);
    glm::vec3 point(std::size_t index) const;
    std::size_t count() const;
    int nearestLeg() const;
    void park(CarController& car);
    void drive(CarController& car, float dt);

    // Way-points as nodes (followed as they move), or planned corners.
    std::vector<Ref<Node>> nodes_;
    std::vector<glm::vec3> corners_;
    bool navRoute_ = false;
    bool routeReported_ = false;
    bool routeBuilt_ = false;
    glm::vec3 plannedFor_{0};
    // Where the first leg of a route driven once starts.
    glm::vec3 start_{0};
    float replanTimer_ = 0;
    float retryTimer_ = 0;
    float stuckTimer_ = 0;
    float reverseTimer_ = 0;
    float flippedTimer_ = 0;
    float lastSteer_ = 0;
    int progressPoint_ = -1;
    float closest_ = 0;
    float noProgress_ = 0;
};

}  // namespace platform
