#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AnimationPlayer;
}

namespace game {

/// A scripted walker whose arrival finishes the level: while `isMove` is set it turns toward
/// its current way-point and walks straight at it at `moveSpeed`, landing on it; each landing
/// moves it on to the next way-point, and landing on the last one ends its walk (animation
/// "idle", `isMove` cleared) and raises GameSetup.isLevelFinish, so the level is won.
///
/// Each landing writes "Point Count" and the new count to the debug log; the end writes
/// "Array length" with the route's length, then "Reached".
class MoveTowards : public platform::Component {
public:
    /// The route.
    std::vector<platform::Ref<platform::Node>> targertArray;
    /// Optional parent whose direct children, in order, become the route at creation.
    platform::Ref<platform::Node> MovingPoints;
    /// Metres per second.
    float moveSpeed = 5;
    /// Turning factor per second.
    float damping = 6;
    /// The walker walks only while this is set.
    bool isMove = false;

    static void describe(platform::TypeInfo<MoveTowards>& t);

    void awake() override;
    void update() override;

    /// Sets `isMove`: for a walker that waits for an event (the level's Play button) rather
    /// than walking from the scene's start.
    void StartMove();

private:
    platform::AnimationPlayer* animation() const;

    /// The way-point being walked to.
    platform::Ref<platform::Node> target;
    /// Index of the current way-point.
    int pointCount = 0;
    /// Last measured distance to `target`.
    float distance = 0;
};

}  // namespace game
