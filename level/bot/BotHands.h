#pragma once

#include <array>
#include <string>

#include "platform/input/Input.h"

namespace platform {
class Engine;
}

namespace game {

/// The level-playing bot's hands: the desktop keys that work the level's on-screen controls
/// (each held or let go, only the changes queued as key events, as a keyboard sends them) and
/// taps on the buttons of the screens and panels (a finger down and up on the button's middle,
/// through the interface's hit test). Everything goes in between frames, so a recording of the
/// ride holds it as a player's input.
class BotHands {
public:
    explicit BotHands(platform::Engine& engine) : engine_(engine) {}

    /// Holds `key` down from the next frame on, or lets it go.
    void hold(platform::Key key, bool down);
    bool held(platform::Key key) const { return down_[index(key)]; }
    /// Lets every key go.
    void releaseAll();
    /// Keeps a finger off the fire button (F) whatever the riding asks for.
    void neverFire(bool never) { neverFire_ = never; }
    /// Taps the button at `path` (down now, up in the next frame); false when no finger could
    /// reach it now (hidden, covered, not interactable).
    bool tap(const std::string& path);
    /// A value from -1 to 1 worked by two keys held on and off, frame by frame, so that over a
    /// few frames they give the value on average (a player feathering the keys): `negative` for
    /// below 0, `positive` above. `carry` keeps what is owed between frames.
    void feather(float value, platform::Key negative, platform::Key positive, float& carry);
    /// A value from -1 to 1 that the two keys move gradually (a stick that eases toward where
    /// its key points at `rise` per second and back at `fall`, a bike's steering that follows
    /// its buttons): each frame it holds the key, or neither, that brings what the keys have
    /// made of it (`estimate`, the player's feel for it) nearest to `wanted`.
    void ease(float wanted, platform::Key negative, platform::Key positive, float& estimate,
              float rise, float fall, float dt);

private:
    static std::size_t index(platform::Key key) { return static_cast<std::size_t>(key); }

    platform::Engine& engine_;
    std::array<bool, static_cast<std::size_t>(platform::Key::Count)> down_{};
    bool neverFire_ = false;
};

}  // namespace game
