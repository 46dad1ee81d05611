#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/ButtonBinding.h"

namespace platform {

class UiModule;

/// Makes its object's rectangle pressable. A press that starts on the button and ends on it
/// (same finger, or the mouse) runs `onClick` in order. The button is hit where any graphic of
/// its subtree is hit, and by its own rectangle even with no graphic at all.
class Button : public Component {
public:
    /// A button that is not interactable still takes presses that land on it, so nothing under
    /// it reacts, but it never clicks.
    bool interactable = true;
    std::vector<ButtonBinding> onClick;

    /// Whether a press is held down on this button in the current frame, for the renderer's
    /// pressed look.
    bool pressedVisual() const { return pressedVisual_; }

    /// Runs the bindings in order, each guarded: a binding that throws is logged and the rest
    /// still run; one whose target is gone is logged and skipped. The list is copied first, so
    /// a binding that edits `onClick` changes the next click, not this one.
    void click();

    static void describe(TypeInfo<Button>& t);

private:
    friend class UiModule;
    bool pressedVisual_ = false;
};

}  // namespace platform
