#include "menus/PlayerSelection.h"

namespace game {

int PlayerSelection::SelectCount = 0;

void PlayerSelection::describe(platform::TypeInfo<PlayerSelection>& t) {
    t.staticField("SelectCount", &PlayerSelection::SelectCount);
}

}  // namespace game
