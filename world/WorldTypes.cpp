#include "world/WorldTypes.h"

#include "world/ShootingAI.h"

namespace game {

void registerWorldTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.add<ShootingAI>("ShootingAI");
}

}  // namespace game
