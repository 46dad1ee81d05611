#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include <glm/glm.hpp>

#include "platform/input/Input.h"

union SDL_Event;

namespace platform {

/// Turns SDL's events into the engine's input queue, in screen pixels with the origin at the
/// bottom left (the drawable's pixels, which differ from window units on high-density screens).
///
/// - The mouse acts as one finger: its left button down, moves and up are a touch and the
///   pointer. Touches that SDL makes up from the mouse (and mouse events made up from touches)
///   are dropped, so nothing arrives twice.
/// - Real fingers are touches with the lowest free id; the first finger down also drives the
///   pointer.
/// - Keys: Escape and the Android Back key are Key::Back; arrows, Space, Enter (and keypad
///   Enter), Tab, Shift, Control, F12, letters and digits map to their keys. Auto-repeat is
///   ignored.
/// - Game controllers (SDL's game-controller API): A presses: it is Enter and a touch at the
///   pointer, so it clicks the interface button under the pointer; B, Back and Start are
///   Key::Back; X is Space; the D-pad and the left stick are the arrow keys; Y, the shoulder
///   buttons, the triggers (past half way) and the sticks pressed in are the Pad keys. Both
///   sticks' positions also go to Input as they are (gamepadStick), for the on-screen joysticks.
class SdlInput {
public:
    /// Window size in SDL's window units and drawable size in pixels.
    void setSizes(glm::ivec2 window, glm::ivec2 drawable);
    glm::ivec2 drawableSize() const { return drawable_; }

    /// Queues what `event` means for the game; false for events it does not concern.
    bool handle(const SDL_Event& event, Input& input);
    /// Lets go of everything held (the window lost focus): keys up, touches cancelled, pointer
    /// up. Nothing pauses; the game's own rules decide about that.
    void releaseAll(Input& input);

    static std::optional<Key> keyFor(std::int32_t sdlKeycode);
    /// Window coordinates (origin top left) to screen pixels (origin bottom left).
    glm::vec2 toScreen(float x, float y) const;

private:
    int takeTouchId();
    void giveTouchId(int id);
    void setKey(Input& input, Key key, bool down);
    void controllerButton(Input& input, std::uint8_t button, bool down);
    void controllerAxis(Input& input, std::uint8_t axis, std::int16_t value);

    glm::ivec2 window_{1280, 720};
    glm::ivec2 drawable_{1280, 720};
    glm::vec2 pointer_{0};
    std::optional<int> mouseTouch_;
    std::optional<int> buttonTouch_;  // the controller's A, pressing at the pointer
    std::map<std::int64_t, int> fingers_;
    std::optional<std::int64_t> pointerFinger_;
    std::set<int> usedIds_;
    std::set<Key> heldKeys_;
    // Per stick direction (left, right, up, down): whether it holds its arrow key.
    bool stick_[4] = {false, false, false, false};
    // Left and right trigger: whether each holds its Pad key.
    bool trigger_[2] = {false, false};
    // Both sticks' positions in Input's terms (y up), one axis event at a time.
    glm::vec2 sticks_[2] = {glm::vec2(0), glm::vec2(0)};
};

}  // namespace platform
