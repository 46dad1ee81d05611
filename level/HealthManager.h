#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

namespace platform {
class Image;
}

namespace game {

/// Hit points of the rider or of an enemy target: takes damage, shows the health bar and the
/// smoke of a badly hurt vehicle, and handles death by kind. Death is decided once per frame, so
/// several hits in one frame make one death.
class HealthManager : public platform::Component {
public:
    enum class BehaviourAction { player = 0, enemy = 1 };

    float maxHealth = 100;
    /// May go below 0 and above maxHealth.
    float currentHealth = 0;
    /// For an enemy, the bar's parent is the holder hidden at death.
    platform::Ref<platform::Image> healthProgress;
    bool characterDead = false;
    /// The rider is dead.
    static bool playerDead;
    /// The smoke effect shown when health is low.
    platform::Ref<platform::SceneObject> smokeParticles;
    platform::TemplateRef wreckedPrefab;
    platform::Ref<platform::SceneObject> wreckedBikeInstance;
    /// The rider's health component.
    static platform::Ref<HealthManager> Hm;
    BehaviourAction behaviour = BehaviourAction::player;

    static void describe(platform::TypeInfo<HealthManager>& t);

    void awake() override;
    void start() override;
    void update() override;

    /// The damage message.
    void ApplyDamage(float hitDamage);
    /// Brings the rider back after a rewarded video: full health, no smoke, no wreck.
    void revive();

private:
    void die();
    void dieAsRider();
    void dieAsEnemy();
    void leaveWreck();

    platform::Ref<platform::SceneObject> MainCamera;
};

}  // namespace game
