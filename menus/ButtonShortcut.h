#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace game {

/// Gives a button keys: when one of them goes down, the button on this object clicks, as a
/// press would. A controller's buttons arrive as keys (A is Enter, B is Back, X is Space, the
/// pad and sticks are the arrows), so this serves both.
///
/// Only a button that a press could click answers: active, enabled, interactable and not
/// covered at its centre by something drawn over it (an open panel), so a panel's own keys
/// win over the screen's beneath it.
///
///     {"type": "ButtonShortcut", "keys": ["Enter", "Space"]}
class ButtonShortcut : public platform::Component {
public:
    /// Key names as play scripts write them ("Left", "Enter", "Escape", "B").
    std::vector<std::string> keys;

    static void describe(platform::TypeInfo<ButtonShortcut>& t);

    void awake() override;
    void update() override;

private:
    /// Whether a press at the button's centre would reach it.
    bool reachable() const;

    bool warned_ = false;
};

}  // namespace game
