/*
 * Binds a gun's settings to the field names scenes use; a gun is pure data with no per-frame code.
 */
#include "world/RobotGun.h"

namespace game {

void RobotGun::describe(platform::TypeInfo<RobotGun>& t) {
    t.field("bulletPrefab", &RobotGun::bulletPrefab)
        .field("muzzles", &RobotGun::muzzles)
        .field("FireSpeed", &RobotGun::FireSpeed)
        .field("shootRate", &RobotGun::shootRate)
        .field("bulletSound", &RobotGun::bulletSound)
        .field("aimRange", &RobotGun::aimRange);
}

}  // namespace game
