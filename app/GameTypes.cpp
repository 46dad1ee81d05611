/*
 * Hands start-up on to the game's subsystems: component types are registered once per process,
 * while modules and script commands go to the engine and runner passed in.
 */
#include "app/GameTypes.h"

#include <mutex>

#include "level/LevelTypes.h"
#include "level/bot/AutoplayCommand.h"
#include "menus/MenuTypes.h"
#include "services/ServiceTypes.h"
#include "world/FollowCameraModule.h"
#include "world/WorldTypes.h"

namespace game {

void registerGameTypes() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has finished, so each returns with the types
    // registered.
    std::call_once(once, [] {
        registerServiceTypes();
        registerLevelTypes();
        registerMenuTypes();
        registerWorldTypes();
    });
}

void installGameModules(platform::Engine& engine) {
    installWorldModules(engine);
}

void installGameScriptCommands(platform::Engine& engine, platform::ScriptRunner& runner,
                               std::ostream& out) {
    installAutoplayCommand(engine, runner, out);
}

}  // namespace game
