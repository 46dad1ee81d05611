#include "menus/PlayerSelection.h"

#include "menus/MenuSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"

namespace game {

int PlayerSelection::SelectCount = 0;

void PlayerSelection::describe(platform::TypeInfo<PlayerSelection>& t) {
    t.field("buttonSound", &PlayerSelection::buttonSound)
        .staticField("SelectCount", &PlayerSelection::SelectCount)
        .operation("ChangeScene", &PlayerSelection::ChangeScene);
}

void PlayerSelection::start() {
    SelectCount = 0;
    engine().time().setTimeScale(1);
    menu_support::submit("PlayerSelection_Screen_Opened");
}

void PlayerSelection::ChangeScene(int levelno) {
    menu_support::click(getComponent<platform::AudioSource>(), buttonSound);
    engine().scenes().loadScene(levelno + 1);
    menu_support::submit("PlayerSelection_PlayerNo_" + std::to_string(SelectCount + 1) +
                         "_Selected");
}

}  // namespace game
