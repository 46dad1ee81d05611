/*
 * Picks a gunman's behaviour afresh each frame from his distance to the rider: patrol, watch or
 * shoot. update stores the rider's node in target first, because LookAt and Attack turn toward
 * that node and do not search for the rider themselves. Shooting is tested inside the watching
 * range, so Attack runs after LookAt in the same frame and adds to it. The shot timer is kept
 * between frames and runs on whatever he does.
 */
#include "world/EnemyAI.h"

#include <glm/glm.hpp>

#include "level/HealthManager.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "world/BulletLaunch.h"
#include "world/Facing.h"
#include "world/NavMeshMovement.h"

namespace game {

namespace {
// Turning rate of a gunman facing the rider, per second of game time.
constexpr float kTurnRate = 6;
}  // namespace

void EnemyAI::describe(platform::TypeInfo<EnemyAI>& t) {
    t.field("target", &EnemyAI::target)
        .field("lookAtRange", &EnemyAI::lookAtRange)
        .field("attackRange", &EnemyAI::attackRange)
        .field("attackRate", &EnemyAI::attackRate)
        .field("nextAttack", &EnemyAI::nextAttack)
        .field("FireSpeed", &EnemyAI::FireSpeed)
        .field("bulletPrefab", &EnemyAI::bulletPrefab)
        .field("bulletSpawn", &EnemyAI::bulletSpawn)
        .field("bulletSound", &EnemyAI::bulletSound);
}

// Prefers a ClipAnimation on the object itself to one below it. The result can be null, so callers
// check it.
platform::AnimationPlayer* EnemyAI::animation() const {
    if (auto* own = getComponent<platform::ClipAnimation>()) {
        return own;
    }
    return object().getComponentInChildren<platform::ClipAnimation>(true);
}

void EnemyAI::awake() {
    audio_ = getComponent<platform::AudioSource>();
    platform::AnimationPlayer* anim = animation();
    if (anim != nullptr && anim->hasClip("shoot")) {
        // The clip's length replaces the registered attackRate: a 1.2 s clip gives a shot every
        // 1.2 s. The registered value counts only when the clip is missing.
        attackRate = anim->clipLength("shoot");
    } else {
        platform::Log::warning("COMBAT: EnemyAI on \"" + object().path() +
                               "\" has no ClipAnimation with a \"shoot\" clip; it shoots every " +
                               std::to_string(attackRate) + " s");
    }
    // This only warns. update checks both for null, so a gunman without them still watches and
    // shoots.
    if (getComponent<NavMeshMovement>() == nullptr ||
        getComponent<platform::NavMeshAgent>() == nullptr) {
        platform::Log::warning("COMBAT: EnemyAI on \"" + object().path() +
                               "\" needs a NavMeshMovement and a NavMeshAgent to patrol");
    }
}

void EnemyAI::update() {
    platform::SceneObject* rider = engine().world().findWithTag("Player");
    // With no rider found, the walker and agent stay as the last frame left them.
    if (rider == nullptr) {
        return;
    }
    target = &rider->node();
    const float d = glm::distance(node().position(), rider->node().position());
    auto* walker = getComponent<NavMeshMovement>();
    auto* agent = getComponent<platform::NavMeshAgent>();
    if (d <= lookAtRange) {
        // Stop where it stands; the walker keeps its way-point for when the rider is gone.
        if (walker != nullptr) {
            walker->setEnabled(false);
        }
        if (agent != nullptr) {
            agent->setEnabled(false);
        }
        LookAt();
        // An attackRange above lookAtRange gains nothing: with 25 and 20, a rider at 22 m is
        // outside the outer test and the gunman patrols.
        if (d <= attackRange && !HealthManager::playerDead) {
            Attack();
        }
        return;
    }
    // Runs on each patrolling frame, which also undoes the stop made while the rider was near.
    if (walker != nullptr) {
        walker->setEnabled(true);
    }
    if (agent != nullptr) {
        agent->setEnabled(true);
    }
    if (platform::AnimationPlayer* anim = animation()) {
        anim->crossFade("walk");
    }
}

void EnemyAI::LookAt() {
    if (platform::Node* rider = target.get()) {
        turnToward(node(), rider->position(), engine().time().deltaTime() * kTurnRate);
    }
    if (platform::AnimationPlayer* anim = animation()) {
        anim->crossFade("idle");
    }
}

void EnemyAI::Attack() {
    if (platform::Node* rider = target.get()) {
        // LookAt has already turned him this frame, so he turns twice per frame while attacking.
        // At 0.02 s a frame each call is given 0.12.
        turnToward(node(), rider->position(), engine().time().deltaTime() * kTurnRate);
    }
    if (platform::AnimationPlayer* anim = animation()) {
        // At once, cutting the "idle" fade of this frame; a shot already playing goes on.
        anim->play("shoot");
    }
    const double now = engine().time().time();  // the single-precision clock, widened
    // nextAttack starts at 0, so the first shot comes as soon as he may attack. The next is timed
    // from the actual shot: one due at 10 but fired at 10.3, with a rate of 2, puts the following
    // one after 12.3, and missed time is not made up.
    if (nextAttack < now) {
        nextAttack = now + attackRate;
        // A missing source or clip only leaves the shot silent; the launch below still runs.
        if (platform::AudioSource* audio = audio_.get(); audio != nullptr && bulletSound) {
            audio->playOneShot(bulletSound);
        }
        launchBullet(*this, bulletPrefab, bulletSpawn.get(), FireSpeed, launchReported_);
    }
}

}  // namespace game
