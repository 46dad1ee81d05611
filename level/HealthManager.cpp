/*
 * Keeps the health of a rider or an enemy and plays out its death. ApplyDamage only lowers the
 * number; update sees it reach zero and calls die, which splits by behaviour: the rider reports to
 * the GameSetup on MainCamera, an enemy raises GamePlay::targetCount. Both then leave a wreck if a
 * prefab is set. revive is the rider's way back, called by GameSetup after a rewarded ad.
 */
#include "level/HealthManager.h"

#include "level/GamePlay.h"
#include "level/GameSetup.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Saturating.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "world/ShootingAI.h"

namespace game {

bool HealthManager::playerDead = false;
platform::Ref<HealthManager> HealthManager::Hm;

void HealthManager::describe(platform::TypeInfo<HealthManager>& t) {
    t.field("maxHealth", &HealthManager::maxHealth)
        .field("currentHealth", &HealthManager::currentHealth)
        .field("healthProgress", &HealthManager::healthProgress)
        .field("characterDead", &HealthManager::characterDead)
        .field("smokeParticles", &HealthManager::smokeParticles)
        .field("MainCamera", &HealthManager::MainCamera)
        .field("wreckedPrefab", &HealthManager::wreckedPrefab)
        .field("wreckedBikeInstance", &HealthManager::wreckedBikeInstance)
        .field("behaviour", &HealthManager::behaviour)
        .staticField("playerDead", &HealthManager::playerDead)
        .staticField("Hm", &HealthManager::Hm)
        .operation("ApplyDamage", &HealthManager::ApplyDamage);
}

void HealthManager::awake() {
    // Enemies run this code too, so without the test the last one to wake would take Hm from the
    // rider.
    if (behaviour == BehaviourAction::player) {
        Hm = this;
    }
}

void HealthManager::start() {
    playerDead = false;
    characterDead = false;
    currentHealth = maxHealth;
    MainCamera = engine().world().find("MainCamera");
}

void HealthManager::ApplyDamage(float hitDamage) {
    // Death is not decided here: several hits in one frame add up, and the next update treats them
    // as one death.
    currentHealth -= hitDamage;
}

void HealthManager::update() {
    if (healthProgress) {
        // A fixed 100, not maxHealth: a sturdier rider shows a bar fuller than full.
        healthProgress->fillAmount = currentHealth / 100.0f;
        // Exactly 30 shows no smoke yet. Rising health does not clear it; revive does.
        if (currentHealth < 30 && !characterDead && smokeParticles) {
            smokeParticles->setActive(true);
        }
    }
    if (currentHealth <= 0 && !characterDead) {
        die();
    }
}

void HealthManager::die() {
    // Health stays at or below zero in the following frames, so this flag is what keeps update
    // from calling die again.
    characterDead = true;
    if (behaviour == BehaviourAction::player) {
        dieAsRider();
    } else {
        dieAsEnemy();
    }
    leaveWreck();
}

void HealthManager::dieAsRider() {
    playerDead = true;
    if (MainCamera) {
        if (auto* setup = MainCamera->getComponent<GameSetup>()) {
            setup->GameOver(2);
        }
    } else {
        platform::Log::error(
            "HEALTH: the rider died but the scene has no \"MainCamera\" with a "
            "GameSetup; the level cannot end");
    }
    for (const char* part : {"Main/Player", "Main/Steer"}) {
        if (platform::SceneObject* o = object().find(part)) {
            o->setActive(false);
        }
    }
}

void HealthManager::dieAsEnemy() {
    // An enemy needs its bar, its gunner and its minimap marker. A missing one is a fault of the
    // scene; the target still counts, or the level could never be won.
    if (healthProgress && healthProgress->object().parent()) {
        healthProgress->object().parent()->setActive(false);
    } else {
        platform::Log::warning("HEALTH: enemy \"" + object().path() +
                               "\" has no health bar holder");
    }
    if (auto* gunner = getComponent<ShootingAI>()) {
        gunner->isAlive = false;
    } else {
        platform::Log::warning("HEALTH: enemy \"" + object().path() + "\" has no ShootingAI");
    }
    if (!platform::MinimapMarker::removeItem(object(), true)) {
        platform::Log::warning("HEALTH: enemy \"" + object().path() + "\" has no minimap marker");
    }
    // GamePlay::update compares this count with the quota. The characterDead flag lets an enemy
    // add to it only once.
    GamePlay::targetCount = platform::saturatingAdd(GamePlay::targetCount, 1);
    if (platform::SceneObject* chassis = object().find("ChassisJoint(Clone)")) {
        chassis->setActive(false);
    }
}

void HealthManager::leaveWreck() {
    if (!wreckedPrefab) {
        return;
    }
    platform::SceneObject& wreck =
        engine().instantiate(*wreckedPrefab.get(), node().position(), node().rotation());
    wreckedBikeInstance = &wreck;
    // The push follows the dead vehicle's own forward direction, so the wreck carries on the way
    // it was facing.
    const glm::vec3 push = node().forward();
    for (auto* body : wreck.getComponentsInChildren<platform::Rigidbody>(true)) {
        body->addForce(push, platform::ForceMode::VelocityChange);
    }
}

void HealthManager::revive() {
    // This is the 100 that fills the bar in update, not maxHealth. Health has to be above zero
    // again by the time characterDead is cleared, or the next update would kill the rider once
    // more.
    currentHealth = 100;
    if (smokeParticles) {
        smokeParticles->setActive(false);
    }
    characterDead = false;
    playerDead = false;
    if (wreckedBikeInstance) {
        engine().world().destroy(*wreckedBikeInstance);
    }
}

}  // namespace game
