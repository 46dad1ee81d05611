/*
 * Holds a camera at a fixed height over its target, optionally copying the target's rotation.
 * update() saves the target's pose and applies it; placeForDrawing() may then move the camera to
 * the pose the target has at drawing time, and restoreTruePose() returns it to the saved one. The
 * flags followed_ and drawn_ keep these steps in order.
 */
#include "world/MiniMapCameraFollow.h"

#include "menus/PlayerSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "world/FollowCameraModule.h"

namespace game {

void MiniMapCameraFollow::describe(platform::TypeInfo<MiniMapCameraFollow>& t) {
    t.field("target", &MiniMapCameraFollow::target)
        .field("height", &MiniMapCameraFollow::height)
        .field("rotataion", &MiniMapCameraFollow::rotataion)
        .field("player", &MiniMapCameraFollow::player);
}

void MiniMapCameraFollow::awake() {
    const int rider = PlayerSelection::SelectCount;
    // An index outside the list, such as 3 with three entries, leaves the target as it was set.
    if (rider >= 0 && static_cast<std::size_t>(rider) < player.size()) {
        target = player[static_cast<std::size_t>(rider)];
    }
}

void MiniMapCameraFollow::onEnable() {
    if (auto* drawing = engine().module<FollowCameraModule>()) {
        drawing->add(*this);
    }
}

void MiniMapCameraFollow::onDisable() {
    // Comes before leaving the module, which no longer restores this camera once it is removed.
    restoreTruePose();
    followed_ = false;
    if (auto* drawing = engine().module<FollowCameraModule>()) {
        drawing->remove(*this);
    }
}

void MiniMapCameraFollow::follow(const glm::vec3& position, const glm::quat& rotation) {
    platform::Node& self = node();
    self.setPosition(glm::vec3(position.x, height, position.z));
    if (rotataion) {
        // The whole orientation, which is all three Euler angles at once.
        self.setRotation(rotation);
    }
}

void MiniMapCameraFollow::update() {
    platform::Node* t = target.get();
    if (t == nullptr) {
        // Without a target there is no fresh pose to return to, so drawing must not move the
        // camera.
        followed_ = false;
        return;
    }
    truePosition_ = t->position();
    trueRotation_ = t->rotation();
    follow(truePosition_, trueRotation_);
    followed_ = true;
}

void MiniMapCameraFollow::placeForDrawing() {
    platform::Node* t = target.get();
    // Needs a pose saved by update(), and moves the camera once until the next restore.
    if (!followed_ || t == nullptr || drawn_) {
        return;
    }
    drawn_ = true;
    follow(t->position(), t->rotation());
}

void MiniMapCameraFollow::restoreTruePose() {
    // Without this test, a call with nothing drawn would write a stale or never saved pose.
    if (!drawn_) {
        return;
    }
    drawn_ = false;
    // Worked out again from what the frame's update used, so the bits are those it wrote.
    follow(truePosition_, trueRotation_);
}

}  // namespace game
