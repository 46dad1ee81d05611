#include "menus/LevelSelection.h"

namespace game {

int LevelSelection::LevelSelect = 0;

void LevelSelection::describe(platform::TypeInfo<LevelSelection>& t) {
    t.staticField("LevelSelect", &LevelSelection::LevelSelect);
}

}  // namespace game
