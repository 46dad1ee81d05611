/*
 * Passes on-screen joystick events to the character's animation parameters. awake() looks up the
 * character and its animation once, onEnable() subscribes to both event kinds, and heard() filters
 * each event and writes the two floats. The tokens record what is subscribed, and stopListening()
 * is the one place that gives them up.
 */
#include "world/JoystickEvent.h"

#include "level/HealthManager.h"
#include "platform/anim/ParameterAnimation.h"
#include "platform/core/Engine.h"

namespace game {

void JoystickEvent::describe(platform::TypeInfo<JoystickEvent>& t) {
    t.field("Player", &JoystickEvent::Player)
        .field("playerController", &JoystickEvent::playerController)
        .field("animTransDamp", &JoystickEvent::animTransDamp);
}

void JoystickEvent::awake() {
    platform::SceneObject* player = engine().world().findWithTag("Player");
    Player = player;
    if (player != nullptr) {
        auto* anim = player->getComponent<platform::ParameterAnimation>();
        if (anim == nullptr) {
            anim = player->getComponentInChildren<platform::ParameterAnimation>(true);
        }
        playerController = anim;
    }
}

void JoystickEvent::onEnable() {
    // Drops any subscriptions still held, since overwriting their tokens would leave no way to
    // cancel them.
    stopListening();
    // The callbacks capture a bare `this`, so both must be unsubscribed before the component is
    // gone.
    moved_ = platform::GestureJoystick::subscribeMoved(
        [this](const std::string& name, glm::vec2 axis) { heard(name, axis); });
    ended_ = platform::GestureJoystick::subscribeMoveEnded(
        [this](const std::string& name, glm::vec2 axis) { heard(name, axis); });
}

void JoystickEvent::onDisable() {
    stopListening();
}

void JoystickEvent::onDestroy() {
    stopListening();
}

void JoystickEvent::stopListening() {
    // A token of 0 means not subscribed. Resetting it lets onDisable() and onDestroy() both call
    // this without unsubscribing twice.
    if (moved_ != 0) {
        platform::GestureJoystick::unsubscribeMoved(moved_);
        moved_ = 0;
    }
    if (ended_ != 0) {
        platform::GestureJoystick::unsubscribeMoveEnded(ended_);
        ended_ = 0;
    }
}

void JoystickEvent::heard(const std::string& joystickName, glm::vec2 axis) {
    if (joystickName != kJoystickName || HealthManager::playerDead) {
        return;
    }
    platform::ParameterAnimation* anim = playerController.get();
    if (anim == nullptr) {
        return;
    }
    const float dt = engine().time().deltaTime();
    // The damping advances by one frame's time per event, so a parameter moves toward the stick's
    // value only when an event arrives.
    anim->setFloat("horizontal", axis.x, animTransDamp, dt);
    anim->setFloat("vertical", axis.y, animTransDamp, dt);
}

}  // namespace game
