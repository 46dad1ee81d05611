#pragma once

#include "platform/core/Component.h"

namespace game {

/// A gunner on an enemy vehicle. It acts only while `isAlive` is set; the vehicle's health clears
/// the flag when the vehicle dies, and the gunner then stays silent for good. Aiming and firing
/// are added with the enemy behaviours; until then a gunner only carries its flag.
class ShootingAI : public platform::Component {
public:
    /// Set in the scene on every gunner that is meant to fire; nothing in the game sets it.
    bool isAlive = false;

    static void describe(platform::TypeInfo<ShootingAI>& t);
};

}  // namespace game
