#pragma once

#include <string>
#include <string_view>

#include "platform/packages/ScreenJoystick.h"

namespace platform {

/// An on-screen joystick read by axis names, as flight controls read it:
///
///     float h = AxisJoystick::axis("PlaneHorizontal");   // -1 (left) .. 1 (right)
///
/// Scene file (on an object of a canvas, its rectangle being where a press grabs it):
///
///     {"type": "AxisJoystick", "horizontalAxisName": "PlaneHorizontal",
///      "verticalAxisName": "PlaneVertical", "radius": 130, "deadZone": 0.12}
///
/// On a desktop the arrow keys and a controller's left stick move it (see ScreenJoystick). An
/// axis whose name is left empty stays at 0: with one name it is a slider.
class AxisJoystick : public ScreenJoystick {
public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    AxisJoystick();

    /// The named axis of the enabled joysticks, -1..1: 0 for a name no joystick has and while
    /// no joystick with it is moved. When several carry the name, the first enabled one that is
    /// off centre answers.
    static float axis(std::string_view name);

    static void describe(TypeInfo<AxisJoystick>& t);

protected:
    const char* kind() const override { return "AxisJoystick"; }
    bool answersTo(std::string_view name) const override;
    glm::bvec2 axesUsed() const override;
    void checkNames(JoystickModule& module) override;
};

}  // namespace platform
