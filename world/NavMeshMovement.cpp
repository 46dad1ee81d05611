/*
 * Leads a navigation agent through a chain of way-points, then deactivates the object. Each update
 * picks the current way-point, passes the agent the marker's position, moves the marker, and
 * advances the index once the walker is near enough. The two static flags are shared by all
 * walkers, so creating, pausing or resuming one of them affects the others.
 */
#include "world/NavMeshMovement.h"

#include <glm/glm.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"

namespace game {

bool NavMeshMovement::isReached = false;
bool NavMeshMovement::canMove = false;

namespace {
constexpr const char* kMarkerName = "ReferenceMovingPoint";
}

void NavMeshMovement::describe(platform::TypeInfo<NavMeshMovement>& t) {
    t.field("agent", &NavMeshMovement::agent)
        .field("destination", &NavMeshMovement::destination)
        .field("MovingPoints", &NavMeshMovement::MovingPoints)
        .field("pointCount", &NavMeshMovement::pointCount)
        .field("distance", &NavMeshMovement::distance)
        .field("targertArray", &NavMeshMovement::targertArray)
        .field("agentDestination", &NavMeshMovement::agentDestination)
        .field("targetSwitchDistance", &NavMeshMovement::targetSwitchDistance)
        .staticField("isReached", &NavMeshMovement::isReached)
        .staticField("canMove", &NavMeshMovement::canMove)
        .operation("PauseMovement", &NavMeshMovement::PauseMovement)
        .operation("ResumeMovement", &NavMeshMovement::ResumeMovement);
}

void NavMeshMovement::awake() {
    // Each walker created clears the shared flag, even if another had already finished.
    isReached = false;
    if (platform::Node* points = MovingPoints.get()) {
        targertArray.clear();
        for (std::size_t i = 0; i < points->childCount(); ++i) {
            targertArray.emplace_back(&points->child(i));
        }
    }
    // Being a child, the marker is carried along by the walker between updates.
    platform::SceneObject& marker = engine().world().createObject(kMarkerName);
    marker.node().setParent(&node(), true);
    // The walker's first child of that name: a walker copied from another one brings the
    // original's marker along and keeps using it.
    agentDestination = nullptr;
    for (std::size_t i = 0; i < node().childCount(); ++i) {
        if (node().child(i).object().name() == kMarkerName) {
            agentDestination = &node().child(i);
            break;
        }
    }
    agent = getComponent<platform::NavMeshAgent>();
    if (agent && agentDestination) {
        // The world origin for now: the first frame moves the marker onto way-point 0.
        agent->setDestination(agentDestination->position());
    }
    canMove = true;
    pointCount = 0;
}

void NavMeshMovement::update() {
    const int count = static_cast<int>(targertArray.size());
    // Covers an empty route and an index outside it, so the lookup below stays in bounds.
    if (count == 0 || pointCount < 0 || pointCount >= count) {
        return;
    }
    destination = targertArray[static_cast<std::size_t>(pointCount)];
    platform::Node* target = destination.get();
    if (target == nullptr) {
        return;  // a way-point that was removed: the walk stops here
    }
    const glm::vec3 at = target->position();
    platform::Node* marker = agentDestination.get();
    platform::NavMeshAgent* a = agent.get();
    if (canMove && a != nullptr && marker != nullptr) {
        // The order matters: the agent gets the marker's place before the marker is moved.
        // Swapped, the agent would be sent straight to the way-point.
        a->setDestination(marker->position());
        marker->setPosition(at);
    }
    // Measured outside the steering test, so progress is still counted while canMove is clear. The
    // index rises by one per frame at most, even when several way-points lie within the switching
    // distance.
    distance = glm::distance(node().position(), at);
    if (distance < targetSwitchDistance) {
        pointCount += 1;
    }
    if (pointCount >= count) {
        isReached = true;
        // The index is reset before the object is switched off, so a walker that is activated
        // again starts from way-point 0.
        pointCount = 0;
        object().setActive(false);
    }
}

void NavMeshMovement::PauseMovement() {
    // Stopping touches only this walker's agent, while canMove below is shared by all of them.
    if (platform::NavMeshAgent* a = agent.get()) {
        a->isStopped = true;
    }
    canMove = false;
}

void NavMeshMovement::ResumeMovement() {
    if (platform::NavMeshAgent* a = agent.get()) {
        a->isStopped = false;
    }
    canMove = true;
}

}  // namespace game
