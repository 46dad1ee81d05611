#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

namespace platform {
class AnimationPlayer;
class AudioSource;
}  // namespace platform

namespace game {

/// A gangster on foot. Each frame it measures the distance d to the rider (the object tagged
/// "Player") and, with no memory beyond its shot cool-down: beyond `lookAtRange` it patrols its
/// NavMeshMovement path playing "walk"; within it, it stops where it stands and turns toward the
/// rider playing "idle"; within `attackRange` too, and while the rider lives, it plays "shoot"
/// and fires one bullet every `attackRate` seconds (the length of its "shoot" clip). It never
/// closes in by itself.
///
/// Needs on its object (or, for the animation, below it) a ClipAnimation with "idle", "walk"
/// and "shoot", a NavMeshMovement and a NavMeshAgent.
class EnemyAI : public platform::Component {
public:
    /// Metres: within this the gunman stops and watches the rider.
    float lookAtRange = 20;
    /// Metres: within this (and while the rider lives) the gunman shoots.
    float attackRange = 7;
    /// Bullet launch factor: the bullet flies at FireSpeed × the physics step metres per second.
    float FireSpeed = 5000;
    platform::TemplateRef bulletPrefab;
    /// The muzzle: where bullets appear and which way they fly.
    platform::Ref<platform::Node> bulletSpawn;
    /// Played once per shot on the gunman's own AudioSource, when he has one (a shot nobody
    /// hears would be a shot the rider cannot dodge).
    platform::AudioClip bulletSound;

    static void describe(platform::TypeInfo<EnemyAI>& t);

    void awake() override;
    void update() override;

private:
    /// Face the rider and settle into "idle".
    void LookAt();
    /// Face the rider, play "shoot" and fire when the cool-down is over.
    void Attack();
    platform::AnimationPlayer* animation() const;

    /// The rider's node, looked up again every frame.
    platform::Ref<platform::Node> target;
    /// Seconds between two shots; the length of the "shoot" clip once created.
    double attackRate = 5;
    /// Game time of the earliest next shot.
    double nextAttack = 0;
    bool launchReported_ = false;
    platform::Ref<platform::AudioSource> audio_;
};

}  // namespace game
