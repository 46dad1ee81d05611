/*
 * Turns the chosen rider number into one visible figure in a single pass when the level wakes,
 * with index 0 as the fallback.
 */
#include "world/ChosenRider.h"

#include "menus/PlayerSelection.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace game {

void ChosenRider::describe(platform::TypeInfo<ChosenRider>& t) {
    t.field("riders", &ChosenRider::riders).field("shown", &ChosenRider::shown);
}

void ChosenRider::awake() {
    const int count = static_cast<int>(riders.size());
    const int chosen = PlayerSelection::SelectCount;
    // With three figures, a choice of 2 stands, while 3 or -1 becomes 0.
    shown = chosen >= 0 && chosen < count ? chosen : 0;
    if (chosen != shown) {
        platform::Log::warning("LEVEL: rider " + std::to_string(chosen) + " has no figure in \"" +
                               object().path() + "\"; rider 0 rides");
    }
    for (int i = 0; i < count; ++i) {
        if (platform::SceneObject* figure = riders[static_cast<std::size_t>(i)].get()) {
            figure->setActive(i == shown);
        }
    }
    // With an empty list shown is still 0, so this check keeps element 0 from being read.
    if (count > 0) {
        if (platform::SceneObject* figure = riders[static_cast<std::size_t>(shown)].get()) {
            figure->node().setSiblingIndex(0);
        }
    }
}

}  // namespace game
