#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// Keys the game listens to. Back is Escape on a desktop and the Back key on a phone. The Pad
/// keys are a game controller's buttons that no keyboard key stands for (its A, B, X, the pad
/// and the left stick arrive as Enter, Back, Space and the arrows): Y, the shoulder buttons, the
/// triggers (held past half way) and the sticks pressed in.
enum class Key : std::uint8_t {
    Unknown,
    Back,
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Tab,
    Shift,
    Control,
    F12,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    PadY, PadLB, PadRB, PadLT, PadRT, PadL3, PadR3,
    Count
};

/// "Escape", "Back", "Up", "W", "Space", "F12", "7", "PadRT" ... as play scripts write them.
std::optional<Key> keyFromName(std::string_view name);
std::string_view keyName(Key key);

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

/// A game controller's thumb sticks.
enum class GamepadStick : std::uint8_t { Left, Right };

/// One finger on the screen, in screen pixels with the origin at the bottom left.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0};
};

/// One change of input handed to Input between frames: a key, a finger, the pointer, a thumb
/// stick, and the two changes that act at once rather than at the next frame (a new screen
/// size, a reset). Recordings keep these and replays hand them back in the same order.
struct InputEvent {
    enum class Kind : std::uint8_t { Key, Touch, Pointer, Stick, Screen, Reset };
    Kind kind = Kind::Key;
    Key key = Key::Unknown;
    bool down = false;
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    /// Screen pixels for touches and the pointer; the stick's value; the screen size.
    glm::vec2 position{0};
    std::optional<bool> button;
    GamepadStick stick = GamepadStick::Left;

    bool operator==(const InputEvent&) const = default;
};

/// Keys, pointer and touches as they stand in the current frame. Events arrive in a queue
/// (from the window, the harness or a play script) and are applied at the start of a frame, so a
/// key that goes down and up between two frames still shows as down for one frame.
class Input {
public:
    Input();

    // Queries for the current frame. While the keys are held back (see holdKeys) they all
    // answer false.
    bool getKey(Key key) const { return !keysHeld_ && held_[index(key)]; }
    bool getKeyDown(Key key) const { return !keysHeld_ && down_[index(key)]; }
    bool getKeyUp(Key key) const { return !keysHeld_ && up_[index(key)]; }
    /// Holds the keys back from the game while something covers it (a full-screen ad): the key
    /// queries answer false, while the keys themselves are still followed, so a key that is
    /// still down when the hold ends reads as held, with no second down. Whatever covers the
    /// game reads them through rawKeyDown.
    void holdKeys(bool hold) { keysHeld_ = hold; }
    bool keysHeld() const { return keysHeld_; }
    bool rawKeyDown(Key key) const { return down_[index(key)]; }
    const std::vector<Touch>& touches() const { return touches_; }
    std::size_t touchCount() const { return touches_.size(); }
    /// The pointer (mouse, or the first finger), in screen pixels from the bottom left.
    glm::vec2 pointerPosition() const { return pointer_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerDown() const { return pointerDown_; }
    bool pointerUp() const { return pointerUp_; }
    /// Where a controller's thumb stick stands: each axis -1..1, x to the right, y up (pushed
    /// away from the player); (0, 0) without a controller. Raw, with no dead zone.
    glm::vec2 gamepadStick(GamepadStick stick) const { return sticks_[stickIndex(stick)]; }

    /// Screen size in pixels; 1920 x 1080 without a window.
    glm::ivec2 screenSize() const { return screen_; }
    /// Takes effect at once (the window was resized); the tap sees it when the size changes.
    void setScreenSize(glm::ivec2 size);

    // Event queue, applied at the next beginFrame().
    void queueKey(Key key, bool down);
    void queueTouch(int id, TouchPhase phase, glm::vec2 position);
    void queuePointer(glm::vec2 position, std::optional<bool> buttonDown);
    /// A thumb stick's new position (clamped to -1..1 on each axis); the last one queued before
    /// a frame is what that frame sees.
    void queueGamepadStick(GamepadStick stick, glm::vec2 value);
    /// Any of the above, or a Screen or Reset event (which act at once), as a replay hands it
    /// back.
    void queue(const InputEvent& event);

    /// Sees every event as it is queued (and each screen size change and reset), after
    /// clamping, in order: how a recording learns what the game was given. Empty: none.
    void setTap(std::function<void(const InputEvent&)> tap) { tap_ = std::move(tap); }

    /// Frame step 1: this frame's downs and ups replace the last frame's.
    void beginFrame();
    /// Forgets everything held (focus lost, scene tests starting over).
    void reset();

private:
    static std::size_t index(Key key) { return static_cast<std::size_t>(key); }
    static std::size_t stickIndex(GamepadStick s) { return s == GamepadStick::Left ? 0 : 1; }

    void push(const InputEvent& event);
    void resetState();

    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeys> held_{};
    std::array<bool, kKeys> down_{};
    std::array<bool, kKeys> up_{};
    std::vector<Touch> touches_;
    std::vector<InputEvent> queue_;
    std::function<void(const InputEvent&)> tap_;
    glm::vec2 pointer_{0};
    glm::vec2 sticks_[2] = {glm::vec2(0), glm::vec2(0)};
    bool pointerHeld_ = false;
    bool pointerDown_ = false;
    bool pointerUp_ = false;
    glm::ivec2 screen_{1920, 1080};
    bool keysHeld_ = false;
};

}  // namespace platform
