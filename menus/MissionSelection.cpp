#include "menus/MissionSelection.h"

namespace game {

int MissionSelection::MissionSelect = 0;

void MissionSelection::describe(platform::TypeInfo<MissionSelection>& t) {
    t.staticField("MissionSelect", &MissionSelection::MissionSelect);
}

}  // namespace game
