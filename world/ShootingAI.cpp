/*
 * Each frame a chain of early exits decides how far a gunner gets: dead gunner or rider, no
 * target, beyond aiming range, beyond firing range, still cooling down. Turning the gun comes
 * before the last two, so it keeps tracking between shots. The interval is set once in awake, and
 * nextAttack carries the cool-down from frame to frame.
 */
#include "world/ShootingAI.h"

#include <glm/glm.hpp>

#include "level/HealthManager.h"
#include "menus/LevelSelection.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "world/BulletLaunch.h"

namespace game {

void ShootingAI::describe(platform::TypeInfo<ShootingAI>& t) {
    t.field("nextAttack", &ShootingAI::nextAttack)
        .field("attackRate", &ShootingAI::attackRate)
        .field("bulletPrefab", &ShootingAI::bulletPrefab)
        .field("bulletSpawn", &ShootingAI::bulletSpawn)
        .field("FireSpeed", &ShootingAI::FireSpeed)
        .field("shootDistance", &ShootingAI::shootDistance)
        .field("lookAtDsiatnce", &ShootingAI::lookAtDsiatnce)
        .field("target", &ShootingAI::target)
        .field("Gun", &ShootingAI::Gun)
        .field("isAlive", &ShootingAI::isAlive)
        .field("bulletSound", &ShootingAI::bulletSound);
}

double ShootingAI::attackRateForLevel(int level, double editorValue) {
    if (level >= 4 && level <= 5) {
        return 1.5;
    }
    if (level >= 6 && level <= 10) {
        return 1.0;
    }
    if (level >= 11 && level <= 15) {
        return 0.5;
    }
    if (level >= 16 && level <= 20) {
        // The rate table is kept in single precision; its 0.4 lands in the double widened.
        return static_cast<double>(0.4f);
    }
    return editorValue;
}

void ShootingAI::awake() {
    audio_ = getComponent<platform::AudioSource>();
    // Read once here, so a later change of LevelSelect does not reach a gunner already awake.
    attackRate = attackRateForLevel(LevelSelection::LevelSelect, attackRate);
}

void ShootingAI::update() {
    if (!isAlive || HealthManager::playerDead) {
        return;
    }
    platform::SceneObject* aim = target.get();
    if (aim == nullptr) {
        return;
    }
    const glm::vec3 at = aim->node().position();
    const float d = glm::distance(node().position(), at);
    if (d >= lookAtDsiatnce) {
        return;
    }
    if (platform::SceneObject* gun = Gun.get()) {
        gun->node().lookAt(at);
    }
    // With limits of 100 and 40, a target at 60 is aimed at but not shot.
    if (d >= shootDistance) {
        return;
    }
    const double now = engine().time().time();  // the single-precision clock, widened
    if (nextAttack < now) {
        if (platform::AudioSource* audio = audio_.get(); audio != nullptr && bulletSound) {
            audio->playOneShot(bulletSound);
        }
        // Counts from now rather than from the old nextAttack, so time out of range never saves up
        // a burst: after a shot at 12 with a rate of 1.5, the next waits until past 13.5.
        nextAttack = now + attackRate;
        launchBullet(*this, bulletPrefab, bulletSpawn.get(), FireSpeed, launchReported_);
    }
}

}  // namespace game
