#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

namespace platform {
class AudioSource;
}

namespace game {

/// The player's robot. FireAction (the fire button) fires a volley, one bullet from each muzzle
/// in `bulletSpawnPoints`, then ignores the button for `shootRate` seconds. Touching an enemy
/// car, as a body or by its character capsule's moves, wrecks the car (CarDestruction), pushing
/// it along the robot's heading.
class RobotPlay : public platform::Component {
public:
    platform::TemplateRef bulletPrefab;
    /// The muzzles, one bullet each per volley, in this order.
    std::vector<platform::Ref<platform::Node>> bulletSpawnPoints;
    /// Bullet launch factor: the bullet flies at FireSpeed × the physics step metres per second.
    int FireSpeed = 0;
    /// Seconds of cool-down after a volley.
    float shootRate = 0;
    /// Played once per volley on the robot's own AudioSource.
    platform::AudioClip bulletSound;

    static void describe(platform::TypeInfo<RobotPlay>& t);

    void awake() override;
    void onDisable() override;
    void onCollisionEnter(const platform::Collision& collision) override;
    void onControllerColliderHit(const platform::ControllerColliderHit& hit) override;

    /// The fire button: a volley, unless one is cooling down or the robot is not out.
    void FireAction();
    /// The end of the cool-down (the delayed call "ShootRate").
    void ShootRate();

private:
    void ram(platform::SceneObject* other);

    /// A volley is cooling down.
    bool isShooting = false;
    platform::Ref<platform::AudioSource> audio_;
    bool launchReported_ = false;
};

}  // namespace game
