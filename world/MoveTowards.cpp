/*
 * Walks an object along a chain of way-points and raises the level-finished flag after the last
 * one. A landing is noticed a frame late: one update puts the walker on the point, and the next
 * measures the distance, advances the index, picks the new target and walks on. The route has to
 * be in place before update runs, because an empty one makes update return at once.
 */
#include "world/MoveTowards.h"

#include <string>

#include <glm/glm.hpp>

#include "level/GameSetup.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "world/Facing.h"

namespace game {

namespace {
// A walker lands exactly on its way-point, but one under a moved parent comes back from the
// world-to-local round trip a hair off; this much still counts as standing on it.
constexpr float kOnPoint = 1e-4f;
}  // namespace

void MoveTowards::describe(platform::TypeInfo<MoveTowards>& t) {
    t.field("target", &MoveTowards::target)
        .field("targertArray", &MoveTowards::targertArray)
        .field("MovingPoints", &MoveTowards::MovingPoints)
        .field("moveSpeed", &MoveTowards::moveSpeed)
        .field("damping", &MoveTowards::damping)
        .field("pointCount", &MoveTowards::pointCount)
        .field("distance", &MoveTowards::distance)
        .field("isMove", &MoveTowards::isMove)
        .operation("StartMove", &MoveTowards::StartMove);
}

platform::AnimationPlayer* MoveTowards::animation() const {
    // A clip player on the walker itself wins; its children are searched only when it has none.
    if (auto* own = getComponent<platform::ClipAnimation>()) {
        return own;
    }
    return object().getComponentInChildren<platform::ClipAnimation>(true);
}

void MoveTowards::awake() {
    pointCount = 0;
    if (platform::Node* points = MovingPoints.get()) {
        targertArray.clear();
        for (std::size_t i = 0; i < points->childCount(); ++i) {
            targertArray.emplace_back(&points->child(i));
        }
    }
    target = targertArray.empty() ? platform::Ref<platform::Node>() : targertArray.front();
}

void MoveTowards::update() {
    const int count = static_cast<int>(targertArray.size());
    if (count == 0) {
        return;  // no route: nothing to walk and nothing to finish
    }
    if (platform::Node* point = target.get()) {
        // Measured before this frame's step, so it sees where the previous step ended.
        distance = glm::distance(node().position(), point->position());
        if (distance <= kOnPoint) {
            pointCount += 1;
            platform::Log::info("Point Count" + std::to_string(pointCount));
        }
    }
    // Retargeting comes after the count, so the walker heads for the new point in the same frame.
    // With three points, index 2 is the last one accepted here, and 3 falls through to the finish
    // below.
    if (pointCount >= 0 && pointCount < count) {
        target = targertArray[static_cast<std::size_t>(pointCount)];
    }
    if (pointCount == count) {
        platform::Log::info("Array length" + std::to_string(count));
        platform::Log::info("Reached");
        if (platform::AnimationPlayer* anim = animation()) {
            anim->crossFade("idle");
        }
        isMove = false;
        pointCount = 0;
        GameSetup::isLevelFinish = true;
    }
    platform::Node* point = target.get();
    if (!isMove || point == nullptr) {
        return;
    }
    const float dt = engine().time().deltaTime();
    const glm::vec3 here = node().position();
    const glm::vec3 to = point->position() - here;
    const float left = glm::length(to);
    if (left > kOnPoint) {
        turnToward(node(), point->position(), dt * damping);
    }
    const float step = moveSpeed * dt;
    // Snapping onto the point when the step would reach it prevents overshoot and lets the arrival
    // test succeed. At speed 5 and a 0.02 s frame the step is 0.1: from 0.07 away it lands, from 2
    // away it moves 0.1. It also avoids dividing by a zero distance.
    node().setPosition(left <= step ? point->position() : here + to / left * step);
}

void MoveTowards::StartMove() {
    isMove = true;
}

}  // namespace game
