/*
 * Turns a collision into an ApplyDamage message to the other object. The two sides read the shared
 * HitCheck flag in opposite ways: the enemy side needs it false and the rider's side needs it
 * true.
 */
#include "world/DamageHandler.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collision.h"
#include "world/HitCheck.h"

namespace game {

void DamageHandler::describe(platform::TypeInfo<DamageHandler>& t) {
    t.field("applyDamage", &DamageHandler::applyDamage)
        .field("inHitCondition", &DamageHandler::inHitCondition)
        .field("behaviour", &DamageHandler::behaviour);
}

void DamageHandler::awake() {
    inHitCondition = false;
}

void DamageHandler::onCollisionEnter(const platform::Collision& collision) {
    platform::SceneObject* other = collision.other.get();
    if (other == nullptr) {
        return;
    }
    if (behaviour == BehaviourAction::enemy) {
        // The flag is static, so while it is set no enemy vehicle's contact hurts the rider, not
        // just the rammed one's.
        if (other->compareTag("Player") && !HitCheck::hittingEnemy) {
            engine().sendMessage(*other, "ApplyDamage", applyDamage);
        }
        return;
    }
    if (inHitCondition && other->compareTag("EnemyCar") && HitCheck::hittingEnemy) {
        engine().sendMessage(*other, "ApplyDamage", applyDamage);
    }
}

}  // namespace game
