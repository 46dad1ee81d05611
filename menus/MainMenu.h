#pragma once

#include "platform/core/Component.h"

namespace game {

/// The main menu screen.
class MainMenu : public platform::Component {
public:
    /// The main menu has been left for play once in this run.
    static bool isBackToMainMenu;

    static void describe(platform::TypeInfo<MainMenu>& t);
};

}  // namespace game
