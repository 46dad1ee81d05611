#include "services/GameTypes.h"

#include <mutex>

namespace game {

void registerGameTypes() {
    static std::once_flag once;
    std::call_once(once, [] {});
}

}  // namespace game
