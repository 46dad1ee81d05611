/*
 * Flattens the scene's path into a list when the car wakes, then lets a coroutine steer the
 * navigation agent along that list, one step a frame. The list, the current index and the agent
 * reference are shared by the two, so awake sets all three before it starts the coroutine. Leaving
 * a wreck is separate and touches none of them.
 */
#include "world/CarsWaypoint.h"

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"

namespace game {

namespace {

// Each node before its children, siblings in child order, skipping inactive branches.
void collectPath(platform::SceneObject& node, std::vector<platform::Ref<platform::Node>>& out) {
    for (const auto& child : node.children()) {
        if (child->activeSelf()) {
            out.emplace_back(&child->node());
            collectPath(*child, out);
        }
    }
}

}  // namespace

void CarsWaypoint::describe(platform::TypeInfo<CarsWaypoint>& t) {
    t.field("PathNo", &CarsWaypoint::PathNo)
        .field("waypointTransforms", &CarsWaypoint::waypointTransforms)
        .field("currentWaypoint", &CarsWaypoint::currentWaypoint)
        .field("agent", &CarsWaypoint::agent)
        .field("wreckedPrefab", &CarsWaypoint::wreckedPrefab)
        .operation("ExplodeVehicle", &CarsWaypoint::ExplodeVehicle);
}

void CarsWaypoint::awake() {
    waypointTransforms.clear();
    if (platform::SceneObject* root = PathNo.get()) {
        // The root is added here because collectPath adds only what lies below the node it is
        // given.
        waypointTransforms.emplace_back(&root->node());
        collectPath(*root, waypointTransforms);
    }
    currentWaypoint = 0;
    agent = getComponent<platform::NavMeshAgent>();
    startCoroutine(drive());
}

platform::Task CarsWaypoint::drive() {
    for (;;) {
        const int count = static_cast<int>(waypointTransforms.size());
        platform::NavMeshAgent* a = agent.get();
        if (count > 0 && a != nullptr) {
            // The index and the list are both registered fields, so the index is checked on each
            // pass before it is used.
            if (currentWaypoint < 0 || currentWaypoint >= count) {
                currentWaypoint = 0;
            }
            if (platform::Node* point = waypointTransforms[currentWaypoint].get()) {
                const glm::vec3 at = point->position();
                a->setDestination(at);
                // With four way-points, arriving at index 3 gives (3 + 1) % 4 = 0. The agent gets
                // the new destination on the next frame's pass.
                if (glm::distance(at, node().position()) <= a->stoppingDistance) {
                    currentWaypoint = (currentWaypoint + 1) % count;
                }
            }
        }
        co_await platform::endOfFrame();
    }
}

void CarsWaypoint::ExplodeVehicle() {
    if (!wreckedPrefab) {
        return;
    }
    platform::SceneObject& wreck =
        engine().instantiate(*wreckedPrefab.get(), node().position(), node().rotation());
    const glm::vec3 push = node().forward();
    // VelocityChange leaves mass out, so heavy and light pieces gain the same speed.
    for (auto* body : wreck.getComponentsInChildren<platform::Rigidbody>(true)) {
        body->addForce(push, platform::ForceMode::VelocityChange);
    }
}

}  // namespace game
