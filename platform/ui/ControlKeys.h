#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/input/Input.h"

namespace platform {

class Button;
class UiModule;

/// Desktop keys (and a game controller's buttons, which arrive as keys) that work the on-screen
/// control on the same object the way a finger does, so a key and a touch take one path to what
/// the control is bound to:
/// - on a PressBinding, the control is held down while any of the keys is held, and comes up
///   when the last one is let go;
/// - on a Button, a key going down clicks it once.
///
///     {"type": "ControlKeys", "keys": ["W", "Up", "PadRT"]}
///
/// Keys reach only what a finger could reach: the control must be shown, interactable and not
/// covered by another part of the interface (a panel over it) where its centre is, when the key
/// goes down (for a held key: each frame until it can take it). A key held down before the
/// control appears presses a PressBinding as soon as it appears, but never clicks a Button.
/// Names are those of play scripts ("W", "Space", "Shift", "Control", "Up", "PadRT"...); a name
/// that is no key is reported once and does nothing.
class ControlKeys : public Component {
public:
    std::vector<std::string> keys;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<ControlKeys>& t);

private:
    friend class UiModule;

    /// Frame step of the interface module, after the fingers' presses: holds or lets go of a
    /// PressBinding; returns the Button a key clicks now, for the module to click once every
    /// key has been looked at.
    Button* step(UiModule& ui, const Input& input);
    void resolved();
    void letGo();

    bool holding_ = false;
    bool waitForUp_ = false;
    bool checked_ = false;
    std::vector<Key> keys_;
    std::vector<std::string> resolvedFrom_;  // the names keys_ was made from
    std::vector<std::string> namesSeen_;
};

}  // namespace platform
