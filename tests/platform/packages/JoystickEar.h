#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/packages/GestureJoystick.h"

namespace test {

/// Listens to every GestureJoystick the way a game component does (subscribed from onEnable to
/// onDisable), acts only on the joystick named `listenTo`, and reads the flight axes each
/// update. Its fields are registered, so play scripts can check them.
class JoystickEar : public platform::Component {
public:
    struct Heard {
        bool ended;
        std::string name;
        glm::vec2 axis;
        std::uint64_t frame;
    };

    std::string listenTo = "LeftJoyStick";
    int moves = 0;
    int ends = 0;
    std::string lastName;
    float lastX = 0;
    float lastY = 0;
    /// What a component that follows only `listenTo` holds.
    float followedX = 0;
    float followedY = 0;
    float planeH = 0;
    float planeV = 0;
    std::vector<Heard> heard;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    static void describe(platform::TypeInfo<JoystickEar>& t);

private:
    void hear(bool ended, const std::string& name, glm::vec2 axis);
    platform::GestureJoystick::Token moved_ = 0;
    platform::GestureJoystick::Token ended_ = 0;
};

/// The platform's types and the test components of these tests.
void registerPackageTestTypes();

}  // namespace test
