#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"
#include "platform/core/Template.h"

namespace platform {
class NavMeshAgent;
}

namespace game {

/// A civilian car looping its path for ever on its navigation agent. The path is `PathNo` and its
/// active descendants, depth first, the root first; the car heads for one way-point until it is
/// within the agent's stopping distance of it, then for the next, wrapping round after the last.
/// The agent's speed and stopping distance come from the scene.
///
/// The driving starts at creation and runs once a frame while the car is active; it does not
/// start again when a deactivated car comes back.
class CarsWaypoint : public platform::Component {
public:
    /// Root of the car's path.
    platform::Ref<platform::SceneObject> PathNo;
    /// The way-points in driving order, rebuilt from PathNo at creation.
    std::vector<platform::Ref<platform::Node>> waypointTransforms;
    /// Index of the way-point being driven to.
    int currentWaypoint = 0;
    /// The wreck ExplodeVehicle leaves.
    platform::TemplateRef wreckedPrefab;

    static void describe(platform::TypeInfo<CarsWaypoint>& t);

    void awake() override;

    /// Leaves a wreck where the car is, nudged forward at 1 m/s; the car itself is unchanged.
    /// For scene events: nothing in the game calls it.
    void ExplodeVehicle();

private:
    platform::Task drive();

    platform::Ref<platform::NavMeshAgent> agent;
};

}  // namespace game
