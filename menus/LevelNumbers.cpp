#include "menus/LevelNumbers.h"

#include <algorithm>
#include <string>

#include "menus/MenuSupport.h"
#include "menus/MissionSelection.h"
#include "platform/ui/Text.h"

namespace game {

void LevelNumbers::describe(platform::TypeInfo<LevelNumbers>& t) {
    t.field("numbers", &LevelNumbers::numbers).field("shadows", &LevelNumbers::shadows);
}

void LevelNumbers::start() {
    // A mission before the first (nothing chosen yet) still counts from level 1.
    const int first = 5 * (std::max(MissionSelection::MissionSelect, 1) - 1);
    for (const auto* list : {&numbers, &shadows}) {
        for (std::size_t j = 0; j < list->size(); ++j) {
            menu_support::setText((*list)[j], std::to_string(first + static_cast<int>(j) + 1));
        }
    }
}

}  // namespace game
