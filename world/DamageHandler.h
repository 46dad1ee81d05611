#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace game {

/// Contact damage between vehicles. On an enemy vehicle (`behaviour` "enemy") a contact with the
/// rider (tagged "Player") sends the rider `applyDamage` through `ApplyDamage`, except while the
/// rider's HitCheck volume touches an enemy car (the rider is the one ramming). On the rider's
/// side (`behaviour` "player") it would hurt an "EnemyCar" it rams, but only once
/// `inHitCondition` is armed, and nothing arms it: the rider's rams are the robot's business.
///
///     {"type": "DamageHandler", "behaviour": "enemy", "applyDamage": 10}
class DamageHandler : public platform::Component {
public:
    /// Which side the handler's vehicle is on; the same values as HealthManager's kinds.
    enum class BehaviourAction : std::int32_t { player = 0, enemy = 1 };

    /// Damage sent on a qualifying contact.
    float applyDamage = 0;
    BehaviourAction behaviour = BehaviourAction::player;

    static void describe(platform::TypeInfo<DamageHandler>& t);

    void awake() override;
    void onCollisionEnter(const platform::Collision& collision) override;

private:
    /// Arms the rider-side branch; cleared at creation and never set.
    bool inHitCondition = false;
};

}  // namespace game
