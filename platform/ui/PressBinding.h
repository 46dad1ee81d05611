#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/ButtonBinding.h"

namespace platform {

class UiModule;

/// Who holds a press control down: a finger (or the mouse) by its contact id, or a key.
struct PressHolder {
    enum class Kind : int { Finger, Key };
    Kind kind = Kind::Finger;
    int id = 0;

    bool operator==(const PressHolder&) const = default;
};

/// Makes its object's rectangle a control that is held rather than clicked: a pedal, a steering
/// button, a fire button. It goes down when a finger (or the mouse) goes down on it, runs
/// `onPointerDown`, stays down however far that finger slides, and comes up when the last finger
/// that went down on it lifts, running `onPointerUp`. Every finger is followed on its own, so
/// the left thumb can steer while the right one holds the throttle, and each finger's lift
/// reaches the control it went down on. While it is down, `whileHeld` runs once a frame (the
/// frame it went down included), at the start of the frame like the presses themselves.
///
///     {"type": "PressBinding",
///      "onPointerDown": [{"target": {"ref": "Canvas/Controls"}, "component": "BikeUIControls",
///                         "operation": "BikeAccelForward", "argument": 1}],
///      "onPointerUp": [{"target": {"ref": "Canvas/Controls"}, "component": "BikeUIControls",
///                       "operation": "BikeAccelForward", "argument": 0}]}
///
/// The lists are button bindings (see ButtonBinding). Keys press it too (ControlKeys). A control
/// that is switched off, disabled or made not interactable while down comes up at once (its
/// `onPointerUp` runs), so nothing stays pushed behind a panel. With `latching` a press flips
/// it instead: the first press puts it down and it stays down after the finger lifts, until the
/// next press puts it up (a cruise throttle for one hand).
///
/// It is hit like a Button (by its rectangle, or any graphic under it) but is none: holding it
/// never keeps a finger from pressing the buttons. While down, its Image is tinted by
/// `pressedTint` and given back its own colour on release.
class PressBinding : public Component {
public:
    /// Not interactable: presses that land on it are taken (nothing under it reacts) but do
    /// nothing.
    bool interactable = true;
    bool latching = false;
    std::vector<ButtonBinding> onPointerDown;
    std::vector<ButtonBinding> onPointerUp;
    std::vector<ButtonBinding> whileHeld;
    glm::vec4 pressedTint{0.7f, 0.7f, 0.7f, 1};

    /// Whether it is down now.
    bool isDown() const { return down_; }
    /// How many fingers and keys hold it now.
    std::size_t holderCount() const { return holders_.size(); }
    bool heldBy(const PressHolder& holder) const;

    /// A finger or key goes down on it. Returns false (and changes nothing) when it cannot be
    /// pressed now: not interactable, or not enabled on an active object.
    bool press(const PressHolder& holder);
    /// That finger or key lets go; a holder that does not hold it is ignored.
    void release(const PressHolder& holder);
    /// Lets go of everything at once (every holder, and a latch): the registered operation
    /// "Release", for a binding that should end another control's press.
    void Release();

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<PressBinding>& t);

private:
    friend class UiModule;

    void goDown();
    void goUp();
    void releaseQuietly();
    void runList(const std::vector<ButtonBinding>& list, const char* name) const;
    /// Runs `whileHeld` (the interface module calls it once a frame).
    void held();

    std::vector<PressHolder> holders_;
    bool down_ = false;
    bool tinted_ = false;
    bool quiet_ = false;
    glm::vec4 ownColor_{1, 1, 1, 1};
};

}  // namespace platform
