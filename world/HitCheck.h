#pragma once

#include "platform/core/Component.h"

namespace game {

/// A trigger volume on the rider's vehicle that tells when the rider is ramming an enemy car:
/// `hittingEnemy` is set every physics step an object tagged "EnemyCar" stays inside and cleared
/// when one leaves (even if another is still inside; its next step sets it again). While it is
/// set, enemy cars do no contact damage to the rider (DamageHandler). Each frame the state goes
/// to the debug log as "Hitting Enemy : True" or "Hitting Enemy : False".
///
/// Put it on the trigger collider's object (or on the body that owns the trigger).
class HitCheck : public platform::Component {
public:
    /// Process-wide, and only trigger events change it: it keeps its value across levels.
    static bool hittingEnemy;

    static void describe(platform::TypeInfo<HitCheck>& t);

    void update() override;
    void onTriggerStay(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
};

}  // namespace game
