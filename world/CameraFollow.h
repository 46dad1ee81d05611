#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// The chase camera, on "MainCamera": every frame, after everything else has moved, it swings
/// round behind `target` (its yaw plus `angle`) and eases to `height` above it, `distance`
/// metres back along the ground, and looks at it. Yaw and height are smoothed by
/// `rotationDamping` and `heightDamping` (per second), so the camera trails the rider through a
/// turn and over a bump.
///
/// `cameraSwitch()` (the camera button) toggles between two views, each with its own target in
/// `targetArray`: the near view (1: 3.88 m back, 0.73 m up) on the first press, the far view (0:
/// 7.8 m back, 2.52 m up) on the next, and so on. Until the first press the scene's own
/// `target`, `distance` and `height` hold.
///
///     {"type": "CameraFollow", "target": {"ref": "Player/CameraTarget"},
///      "targetArray": [{"ref": "Player/FarTarget"}, {"ref": "Player/NearTarget"}]}
///
/// What is computed is always the same: the pose the late update gives the camera follows the
/// target's node as game code and headless runs see it (the true physics pose, which moves in
/// 50 Hz steps). In a window the FollowCameraModule then draws the camera from the target's
/// drawn pose (between two physics steps) with the same smoothed yaw and height, and puts the
/// true pose back before the next frame, so the chase is smooth at any frame rate and a window
/// run computes exactly what a headless run does.
class CameraFollow : public platform::Component {
public:
    /// What the camera follows and looks at.
    platform::Ref<platform::Node> target;
    /// Metres behind the target, along the ground.
    float distance = 6.4f;
    /// Metres above the target.
    float height = 1.4f;
    float heightDamping = 2;
    float rotationDamping = 3;
    /// Degrees added to the target's yaw: 0 behind it, 180 in front looking back.
    int angle = 0;
    /// The targets of the two views: 0 far, 1 near.
    std::vector<platform::Ref<platform::Node>> targetArray;

    static constexpr float kFarDistance = 7.8f;
    static constexpr float kFarHeight = 2.52f;
    static constexpr float kNearDistance = 3.88f;
    static constexpr float kNearHeight = 0.73f;

    /// The camera button: the other view. A view whose target is missing from `targetArray`
    /// keeps the current target (its distance and height still change).
    void cameraSwitch();
    int view() const { return switchCount; }

    void onEnable() override;
    void onDisable() override;
    void lateUpdate() override;

    /// Window drawing (FollowCameraModule): places the camera by the target's node as it is
    /// drawn now, keeping this frame's smoothed yaw and height; restoreTruePose() undoes it.
    void placeForDrawing();
    void restoreTruePose();

    /// Where the camera stands `distance` behind a point along the yaw (degrees), at the
    /// world height `worldHeight`.
    static glm::vec3 placeBehind(const glm::vec3& targetPosition, float yawDegrees, float distance,
                                 float worldHeight);
    /// From `current` toward `wanted` (degrees) along the shorter way round, by `t` (0..1).
    static float lerpAngle(float current, float wanted, float t);

    static void describe(platform::TypeInfo<CameraFollow>& t);

private:
    /// The current view (0 far, 1 near).
    int switchCount = 0;

    // This frame's smoothed yaw and height, for drawing.
    float yaw_ = 0;
    float worldHeight_ = 0;
    bool followed_ = false;
    // What the true pose was worked out from, while a drawn one stands in for it.
    glm::vec3 trueTarget_{0};
    float trueDistance_ = 0;
    bool drawn_ = false;
};

}  // namespace game
