#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/input/Input.h"

namespace platform {

class JoystickModule;

/// Which of a controller's thumb sticks drives an on-screen joystick.
enum class JoystickGamepadStick : int { None, Left, Right };

/// What moves an on-screen joystick in the current frame.
enum class JoystickSource : int { None, Touch, Gamepad, Keys, Script };

/// The shared part of the two on-screen joysticks (AxisJoystick, GestureJoystick): a base ring
/// and a knob on the 1920 x 1080 canvas, moved by a finger or the mouse, and on a desktop by
/// four keys or a controller's thumb stick.
///
/// Its object's rectangle (RectPlacement) is where a press grabs it; the base sits at the
/// rectangle's centre (or where the press landed, when `floating`). A finger that goes down on
/// it owns it until that finger lifts, however far it slides, while other fingers press
/// buttons; a finger that went down elsewhere never takes it over. Something of the interface
/// drawn over it (a panel, a button) takes the press instead. A button under it would take the
/// press as well: give the joystick's object an Image (a clear one will do) to keep it.
///
/// The value is x to the right and y up, each -1..1, inside the unit circle: the knob's offset
/// over `radius`, with the `deadZone` near the centre reading 0 and the rest stretched so the
/// rim still reads 1. When several inputs are at work, a finger wins over the controller's stick,
/// which wins over the keys. Keys ease toward their direction at `keyResponse` per second.
class ScreenJoystick : public Component {
public:
    /// How far the knob travels from the centre, in canvas pixels: the base ring's radius.
    float radius = 120;
    /// Part of the travel near the centre that reads as 0, as a fraction of `radius` (0..1).
    float deadZone = 0.1f;
    /// The base jumps to where a press lands inside the rectangle, rather than staying centred.
    bool floating = false;
    /// Desktop keys by name (as play scripts write them: "Up", "I", ...); empty: no key.
    std::string keyUp;
    std::string keyDown;
    std::string keyLeft;
    std::string keyRight;
    /// How fast the keys move the value, per second (1 / keyResponse seconds from the centre to
    /// the rim, and back on release); 0 jumps at once.
    float keyResponse = 6;
    JoystickGamepadStick gamepadStick = JoystickGamepadStick::Left;
    /// The look: the base disc, its rim and the knob (knobSize is the knob's radius as a
    /// fraction of `radius`). At rest everything is drawn fainter.
    glm::vec4 baseColor{0.04f, 0.06f, 0.09f, 0.38f};
    glm::vec4 rimColor{1, 1, 1, 0.55f};
    glm::vec4 knobColor{0.92f, 0.95f, 1, 0.62f};
    float knobSize = 0.42f;

    /// The value now: (0, 0) at rest.
    glm::vec2 value() const { return value_; }
    /// Whether anything moves it this frame (a finger, the stick, a key or a script), even
    /// inside the dead zone.
    bool engaged() const { return source_ != JoystickSource::None; }
    JoystickSource source() const { return source_; }
    /// The base's centre and the knob's place, in canvas pixels.
    glm::vec2 baseCentre() const;
    glm::vec2 knobCentre() const;
    /// `radius`, or the fallback when it is not a positive number (reported once).
    float travel() const;

    /// For play scripts and tests: holds the joystick at `value` (each axis clamped to -1..1)
    /// from the next frame on, over every other input, until releaseHold().
    void hold(glm::vec2 value);
    void releaseHold();
    bool scriptHeld() const { return scriptHold_.has_value(); }

    void onEnable() override;
    void onDisable() override;
    void onGui(Gui& gui) override;

    static void describe(TypeInfo<ScreenJoystick>& t);
    static constexpr float kFallbackRadius = 120;

protected:
    /// The type's name for messages ("AxisJoystick").
    virtual const char* kind() const = 0;
    /// Whether a play script's `joystick NAME ...` means this one (besides its object's name).
    virtual bool answersTo(std::string_view) const { return false; }
    /// Which axes move: an axis nothing reads stays at 0.
    virtual glm::bvec2 axesUsed() const { return {true, true}; }
    /// Called by the joystick module once per frame while engaged, then once on release.
    virtual void moved() {}
    virtual void moveEnded() {}
    /// One line for each thing wrong with the joystick's data, the first time it is enabled.
    virtual void checkNames(JoystickModule& module);
    /// The start of every message about this joystick: `UI: "Canvas/Stick" AxisJoystick`.
    std::string shown() const;

private:
    friend class JoystickModule;

    // Frame step of the joystick module: the new value from this frame's input.
    void step(const Input& input, float unscaledDelta);
    std::optional<Key> keyFrom(const std::string& name, const char* field);
    void checkData(JoystickModule& module);

    std::optional<int> finger_;  // the contact that owns it
    glm::vec2 origin_{0};        // canvas pixels, where the base is while a finger holds it
    glm::vec2 fingerAt_{0};
    glm::vec2 knob_{0};  // the knob's offset over the travel, inside the unit circle
    glm::vec2 keyValue_{0};
    glm::vec2 value_{0};
    JoystickSource source_ = JoystickSource::None;
    bool wasEngaged_ = false;
    std::optional<glm::vec2> scriptHold_;
    bool checked_ = false;
    bool radiusReported_ = false;
    std::string badKeys_;  // key names already reported
};

}  // namespace platform
