/*
 * Runs the level and then the service registrations, one time per process however often it is
 * called.
 */
#include "services/GameTypes.h"

#include <mutex>

#include "level/LevelTypes.h"
#include "services/ServiceTypes.h"

namespace game {

void registerGameTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerLevelTypes();
        registerServiceTypes();
    });
}

}  // namespace game
