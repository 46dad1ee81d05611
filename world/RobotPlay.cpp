#include "world/RobotPlay.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ControllerColliderHit.h"
#include "world/BulletLaunch.h"
#include "world/CarDestruction.h"

namespace game {

void RobotPlay::describe(platform::TypeInfo<RobotPlay>& t) {
    t.field("bulletPrefab", &RobotPlay::bulletPrefab)
        .field("bulletSpawnPoints", &RobotPlay::bulletSpawnPoints)
        .field("isShooting", &RobotPlay::isShooting)
        .field("FireSpeed", &RobotPlay::FireSpeed)
        .field("shootRate", &RobotPlay::shootRate)
        .field("bulletSound", &RobotPlay::bulletSound)
        .operation("FireAction", &RobotPlay::FireAction)
        .operation("ShootRate", &RobotPlay::ShootRate);
}

void RobotPlay::awake() {
    audio_ = getComponent<platform::AudioSource>();
    isShooting = false;
}

void RobotPlay::onDisable() {
    // Putting the robot away ends its delayed calls; without this the cool-down would never end
    // and the robot would come back unable to fire.
    cancelInvoke("ShootRate");
    isShooting = false;
}

void RobotPlay::FireAction() {
    // A robot that is not out (its own flag, or a parent's) neither fires nor cools down.
    if (isShooting || !object().activeInHierarchy()) {
        return;
    }
    isShooting = true;
    if (platform::AudioSource* audio = audio_.get(); audio != nullptr && bulletSound) {
        audio->playOneShot(bulletSound);
    }
    for (const auto& muzzle : bulletSpawnPoints) {
        launchBullet(*this, bulletPrefab, muzzle.get(), static_cast<float>(FireSpeed),
                     launchReported_);
    }
    invoke("ShootRate", shootRate);
}

void RobotPlay::ShootRate() {
    isShooting = false;
}

void RobotPlay::onCollisionEnter(const platform::Collision& collision) {
    ram(collision.other.get());
}

void RobotPlay::onControllerColliderHit(const platform::ControllerColliderHit& hit) {
    ram(hit.other.get());
}

void RobotPlay::ram(platform::SceneObject* other) {
    if (other == nullptr || !other->compareTag("EnemyCar")) {
        return;
    }
    if (auto* car = other->getComponent<CarDestruction>(); car != nullptr && !car->isDestroyed) {
        car->Destroy(&object());
    }
}

}  // namespace game
