#pragma once

#include "platform/core/Component.h"

namespace game {

/// Lets a button show or hide a panel, e.g. the close button of the instructions panel (the level
/// controller has no operation for that).
///
///     {"type": "PanelToggle"}   on the panel; bind a button to PanelToggle.Hide on it
class PanelToggle : public platform::Component {
public:
    static void describe(platform::TypeInfo<PanelToggle>& t);

    void Show();
    void Hide();
    void Toggle();
};

}  // namespace game
