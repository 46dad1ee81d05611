#include "world/ShootingAI.h"

namespace game {

void ShootingAI::describe(platform::TypeInfo<ShootingAI>& t) {
    t.field("isAlive", &ShootingAI::isAlive);
}

}  // namespace game
