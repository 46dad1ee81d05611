#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

namespace platform {
class AudioSource;
}

namespace game {

/// A gunner on an enemy vehicle: while `isAlive` is set and the rider lives, it turns its `Gun`
/// toward `target` when closer than `lookAtDsiatnce` and, when closer than `shootDistance` too,
/// fires one bullet every `attackRate` seconds. The vehicle's health clears `isAlive` when the
/// vehicle dies, and the gunner then stays silent for good. Later levels fire faster: the rate
/// comes from the selected level when the gunner is created.
///
///     {"type": "ShootingAI", "isAlive": true, "shootDistance": 40, "target": {"ref": "Player"},
///      "Gun": {"ref": "GangsterCar1/Gun"}, "bulletSpawn": {"ref": "GangsterCar1/Gun/Muzzle"},
///      "bulletPrefab": {"template": "EnemyBullet"}, "bulletSound": "bulletShot"}
class ShootingAI : public platform::Component {
public:
    /// Seconds between two shots: the scene's value for levels 1 to 3 and above 20, replaced
    /// for levels 4 to 20 at creation.
    double attackRate = 5;
    platform::TemplateRef bulletPrefab;
    /// The muzzle: where bullets appear and which way they fly.
    platform::Ref<platform::Node> bulletSpawn;
    /// Bullet launch factor: the bullet flies at FireSpeed × the physics step metres per second.
    float FireSpeed = 5000;
    /// Metres: the gunner fires only at a target closer than this.
    float shootDistance = 0;
    /// Metres: the gun aims only at a target closer than this.
    float lookAtDsiatnce = 100;
    /// What to aim at: the rider.
    platform::Ref<platform::SceneObject> target;
    /// The part that turns to aim.
    platform::Ref<platform::SceneObject> Gun;
    /// Set in the scene on every gunner that is meant to fire; nothing in the game sets it.
    bool isAlive = false;
    /// Played once per shot on the gunner's own AudioSource.
    platform::AudioClip bulletSound;

    /// The pause between shots for a level number, or `editorValue` where the level keeps it.
    static double attackRateForLevel(int level, double editorValue);

    static void describe(platform::TypeInfo<ShootingAI>& t);

    void awake() override;
    void update() override;

private:
    /// Game time of the earliest next shot.
    double nextAttack = 0;
    platform::Ref<platform::AudioSource> audio_;
    bool launchReported_ = false;
};

}  // namespace game
