/*
 * Moves a camera behind its target with smoothed yaw and height, and can swap that pose for one
 * used only for drawing. lateUpdate() works out the true pose and records its inputs,
 * placeForDrawing() reuses the smoothed values with the target's current position, and
 * restoreTruePose() rebuilds the true pose from the record. The smoothing reads its previous state
 * from the camera's own node, so the true pose must be back before the next lateUpdate().
 */
#include "world/CameraFollow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "world/FollowCameraModule.h"

namespace game {
namespace {

constexpr float kPi = 3.14159265358979f;
// Node::lookAt leaves the rotation alone closer than this (squared metres).
constexpr float kMinLookDistance2 = 1e-12f;

}  // namespace

void CameraFollow::describe(platform::TypeInfo<CameraFollow>& t) {
    t.field("target", &CameraFollow::target)
        .field("distance", &CameraFollow::distance)
        .field("height", &CameraFollow::height)
        .field("heightDamping", &CameraFollow::heightDamping)
        .field("rotationDamping", &CameraFollow::rotationDamping)
        .field("angle", &CameraFollow::angle)
        .field("targetArray", &CameraFollow::targetArray)
        .field("switchCount", &CameraFollow::switchCount)
        .operation("cameraSwitch", &CameraFollow::cameraSwitch);
}

float CameraFollow::lerpAngle(float current, float wanted, float t) {
    // Brings the difference into -180 to 180. From 350 to 10, fmod gives -340, adding 360 gives
    // 20, and t = 0.5 returns 360: the result itself is not wrapped.
    float delta = std::fmod(wanted - current, 360.0f);
    if (delta < 0) {
        delta += 360;
    }
    if (delta > 180) {
        delta -= 360;
    }
    return current + delta * std::clamp(t, 0.0f, 1.0f);
}

glm::vec3 CameraFollow::placeBehind(const glm::vec3& targetPosition, float yawDegrees,
                                    float distance, float worldHeight) {
    const glm::quat yaw = glm::angleAxis(yawDegrees * kPi / 180, glm::vec3(0, 1, 0));
    // At yaw 0 and distance 6.4 the camera stands 6.4 lower in z than the target. Replacing y
    // afterwards keeps the distance purely horizontal.
    glm::vec3 p = targetPosition - yaw * glm::vec3(0, 0, 1) * distance;
    p.y = worldHeight;
    return p;
}

void CameraFollow::cameraSwitch() {
    switchCount = switchCount >= 1 ? 0 : switchCount + 1;
    if (switchCount == 1) {
        distance = kNearDistance;
        height = kNearHeight;
    } else {
        distance = kFarDistance;
        height = kFarHeight;
    }
    // switchCount is also a registered field and may start out negative, hence the lower bound
    // check before it is used as an index.
    if (switchCount >= 0 && static_cast<std::size_t>(switchCount) < targetArray.size()) {
        if (platform::Node* next = targetArray[static_cast<std::size_t>(switchCount)].get()) {
            target = next;
        }
    }
}

void CameraFollow::onEnable() {
    if (auto* drawing = engine().module<FollowCameraModule>()) {
        drawing->add(*this);
    }
}

void CameraFollow::onDisable() {
    // Has to come first, or the camera would keep the drawn pose while disabled. Clearing
    // followed_ then blocks drawing until a new lateUpdate() has run.
    restoreTruePose();
    followed_ = false;
    if (auto* drawing = engine().module<FollowCameraModule>()) {
        drawing->remove(*this);
    }
}

void CameraFollow::lateUpdate() {
    platform::Node* t = target.get();
    if (t == nullptr) {
        followed_ = false;
        return;
    }
    const float dt = engine().time().deltaTime();
    const glm::vec3 targetPosition = t->position();
    const float wantedYaw = t->eulerAngles().y + static_cast<float>(angle);
    const float wantedHeight = targetPosition.y + height;

    platform::Node& self = node();
    float currentYaw = self.eulerAngles().y;
    float currentHeight = self.position().y;
    currentYaw = lerpAngle(currentYaw, wantedYaw, rotationDamping * dt);
    // With damping 2 and a 0.02 s frame, 4% of the gap closes. The clamp stops a long frame from
    // overshooting the wanted height.
    currentHeight += (wantedHeight - currentHeight) * std::clamp(heightDamping * dt, 0.0f, 1.0f);

    const glm::vec3 at = placeBehind(targetPosition, currentYaw, distance, currentHeight);
    self.setPosition(at);
    self.lookAt(targetPosition);
    yaw_ = currentYaw;
    worldHeight_ = currentHeight;
    // Kept separately because the target may move, or cameraSwitch() may change the distance,
    // before the true pose is rebuilt.
    trueTarget_ = targetPosition;
    trueDistance_ = distance;
    // Right on its target the camera keeps its turn; the drawn pose then keeps the true one.
    const glm::vec3 d = targetPosition - at;
    followed_ = glm::dot(d, d) >= kMinLookDistance2;
}

void CameraFollow::placeForDrawing() {
    platform::Node* t = target.get();
    // A pose already swapped in is left alone until restoreTruePose() clears drawn_.
    if (!followed_ || t == nullptr || drawn_) {
        return;
    }
    const glm::vec3 drawnTarget = t->position();
    const glm::vec3 at = placeBehind(drawnTarget, yaw_, trueDistance_, worldHeight_);
    const glm::vec3 d = drawnTarget - at;
    // Leaves before drawn_ is set, so nothing has been moved and there is nothing to restore.
    if (glm::dot(d, d) < kMinLookDistance2) {
        return;
    }
    drawn_ = true;
    node().setPosition(at);
    node().lookAt(drawnTarget);
}

void CameraFollow::restoreTruePose() {
    if (!drawn_) {
        return;
    }
    drawn_ = false;
    // Worked out again exactly as the late update did, rather than stored: the node keeps its
    // rotation normalised, and normalising twice need not give the same bits, which a headless
    // replay of a window run would notice.
    node().setPosition(placeBehind(trueTarget_, yaw_, trueDistance_, worldHeight_));
    node().lookAt(trueTarget_);
}

}  // namespace game
