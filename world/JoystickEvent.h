#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/packages/GestureJoystick.h"

namespace platform {
class ParameterAnimation;
}

namespace game {

/// Drives the player character's movement animation from the left on-screen joystick: each
/// moved and move-ended event of the GestureJoystick named "LeftJoyStick" sets the character's
/// float parameters "horizontal" and "vertical" to the stick's x and y, damped over
/// `animTransDamp` seconds. Other joysticks are ignored, and so is every event after the
/// rider's death (the parameters keep their last values).
///
///     {"type": "JoystickEvent", "animTransDamp": 0.1}
///
/// On creation it finds the object tagged "Player" and its ParameterAnimation (on the object,
/// or else the first one under it: the rider's model is often a child). It listens while it is
/// enabled.
class JoystickEvent : public platform::Component {
public:
    /// Seconds in which a parameter gets most of the way to the stick's value.
    float animTransDamp = 0.1f;

    static constexpr const char* kJoystickName = "LeftJoyStick";

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void describe(platform::TypeInfo<JoystickEvent>& t);

private:
    void heard(const std::string& joystickName, glm::vec2 axis);
    void stopListening();

    /// The player character, found by its tag on creation.
    platform::Ref<platform::SceneObject> Player;
    /// Its animation state machine.
    platform::Ref<platform::ParameterAnimation> playerController;

    platform::GestureJoystick::Token moved_ = 0;
    platform::GestureJoystick::Token ended_ = 0;
};

}  // namespace game
