#include "level/LevelTypes.h"

#include "level/GamePlay.h"
#include "level/GameSetup.h"
#include "level/HealthManager.h"
#include "level/PanelToggle.h"
#include "level/PlayerHealth.h"
#include "menus/AnimationManager.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/MissionSelection.h"
#include "menus/PlayerSelection.h"
#include "world/ShootingAI.h"

namespace game {

void registerLevelTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.enumeration<HealthManager::BehaviourAction>("BehaviourAction", {{"player", 0}, {"enemy", 1}});
    r.add<GameSetup>("GameSetup");
    r.add<GamePlay>("GamePlay");
    r.add<HealthManager>("HealthManager");
    r.add<PlayerHealth>("PlayerHealth");
    r.add<PanelToggle>("PanelToggle");
    // The menus' process-wide choices, read by the level.
    r.add<LevelSelection>("LevelSelection");
    r.add<MissionSelection>("MissionSelection");
    r.add<PlayerSelection>("PlayerSelection");
    r.add<AnimationManager>("AnimationManager");
    r.add<MainMenu>("MainMenu");
    r.add<ShootingAI>("ShootingAI");
}

}  // namespace game
