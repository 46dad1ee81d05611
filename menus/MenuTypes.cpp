#include "menus/MenuTypes.h"

#include "menus/AnimationManager.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/MissionSelection.h"
#include "menus/PlayerSelection.h"

namespace game {

void registerMenuTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.add<LevelSelection>("LevelSelection");
    r.add<MissionSelection>("MissionSelection");
    r.add<PlayerSelection>("PlayerSelection");
    r.add<AnimationManager>("AnimationManager");
    r.add<MainMenu>("MainMenu");
}

}  // namespace game
