/*
 * Makes the level's component classes known to the shared type registry under string names.
 * BehaviourAction is registered ahead of the components, its strings tied to the same numbers as
 * the C++ enumerators.
 */
#include "level/LevelTypes.h"

#include "level/GamePlay.h"
#include "level/GameSetup.h"
#include "level/HealthManager.h"
#include "level/LevelQuota.h"
#include "level/PanelToggle.h"
#include "level/PlayerHealth.h"

namespace game {

void registerLevelTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.enumeration<HealthManager::BehaviourAction>("BehaviourAction", {{"player", 0}, {"enemy", 1}});
    r.add<GameSetup>("GameSetup");
    r.add<GamePlay>("GamePlay");
    r.add<LevelQuota>("LevelQuota");
    r.add<HealthManager>("HealthManager");
    r.add<PlayerHealth>("PlayerHealth");
    r.add<PanelToggle>("PanelToggle");
}

}  // namespace game
