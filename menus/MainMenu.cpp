#include "menus/MainMenu.h"

namespace game {

bool MainMenu::isBackToMainMenu = false;

void MainMenu::describe(platform::TypeInfo<MainMenu>& t) {
    t.staticField("isBackToMainMenu", &MainMenu::isBackToMainMenu);
}

}  // namespace game
