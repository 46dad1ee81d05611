/*
 * Switches each story board on or off once, in awake(), from the number in the scene's name and
 * the cut-scene flag.
 */
#include "menus/StoryBoardPicker.h"

#include "menus/AnimationManager.h"
#include "menus/TextTyping.h"
#include "platform/core/Engine.h"

namespace game {

void StoryBoardPicker::describe(platform::TypeInfo<StoryBoardPicker>& t) {
    t.field("boards", &StoryBoardPicker::boards)
        .field("onlyAfterCutScene", &StoryBoardPicker::onlyAfterCutScene);
}

void StoryBoardPicker::awake() {
    std::optional<int> number = TextTyping::sceneNumberOf(engine().scenes().currentName());
    if (onlyAfterCutScene && !AnimationManager::isSkipped) {
        number.reset();
    }
    for (std::size_t i = 0; i < boards.size(); ++i) {
        if (boards[i]) {
            // Scene number 3 matches index 2, as 2 + 1 = 3; with no number the condition is false
            // for every board.
            boards[i]->setActive(number && *number == static_cast<int>(i) + 1);
        }
    }
}

}  // namespace game
