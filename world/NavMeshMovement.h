#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class NavMeshAgent;
}

namespace game {

/// Walks its object's navigation agent through a chain of way-points and, at the end of the
/// chain, raises `isReached` and deactivates its object. Gunmen patrol with it, enemy cars drive
/// their routes with it and the cut-scene's robbers run their escape with it.
///
/// The agent does not head for the way-point itself but for a marker, "ReferenceMovingPoint", a
/// child of the walker that is put on the way-point each frame and then rides along with the
/// walker; so the agent always aims where the marker was left a frame ago.
///
///     {"type": "NavMeshMovement", "MovingPoints": {"ref": "Paths/Patrol1"},
///      "targetSwitchDistance": 2}
class NavMeshMovement : public platform::Component {
public:
    /// Optional parent whose direct children, in order, become the way-points at creation.
    platform::Ref<platform::Node> MovingPoints;
    /// The way-points in walking order.
    std::vector<platform::Ref<platform::Node>> targertArray;
    /// A way-point closer than this (metres, pivot to pivot) counts as reached.
    float targetSwitchDistance = 5;

    /// Some walker has finished its path since the last walker was created.
    static bool isReached;
    /// While set, walkers steer their agents; PauseMovement clears it for all of them.
    static bool canMove;

    static void describe(platform::TypeInfo<NavMeshMovement>& t);

    void awake() override;
    void update() override;

    /// Holds the own agent where it is and stops every walker steering (counting goes on).
    void PauseMovement();
    /// Lets the own agent walk again and every walker steer again.
    void ResumeMovement();

private:
    platform::Ref<platform::NavMeshAgent> agent;
    /// The way-point being walked to.
    platform::Ref<platform::Node> destination;
    /// Index of the current way-point.
    int pointCount = 0;
    /// Last measured distance to the current way-point.
    float distance = 0;
    /// The "ReferenceMovingPoint" marker the agent heads for.
    platform::Ref<platform::Node> agentDestination;
};

}  // namespace game
