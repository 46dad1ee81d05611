/*
 * Spends a bullet on its first hit, found either by a short ray each frame or by a physics
 * contact. Both paths share the flag fireHit and run the same order: effects, direct damage,
 * warhead burst, removal. Whichever comes first sets the flag, and the other path then does
 * nothing.
 */
#include "world/BulletScript.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "world/BulletBlast.h"

namespace game {

void BulletScript::describe(platform::TypeInfo<BulletScript>& t) {
    t.field("hitExplosionPrefab", &BulletScript::hitExplosionPrefab)
        .field("fireHit", &BulletScript::fireHit)
        .field("palyerDamage", &BulletScript::palyerDamage)
        .field("enemyDamage", &BulletScript::enemyDamage);
}

// Callers must expect null here, since a bullet without an effect template still deals its damage.
platform::SceneObject* BulletScript::spawnEffect(const glm::vec3& at, const glm::quat& rotation) {
    if (!hitExplosionPrefab) {
        return nullptr;
    }
    return &engine().instantiate(*hitExplosionPrefab.get(), at, rotation);
}

// One tag is acted on at most, with "Player" tested first. The amount is sent even when it is 0.
void BulletScript::damage(platform::SceneObject& hit) {
    if (hit.compareTag("Player")) {
        engine().sendMessage(hit, "ApplyDamage", palyerDamage);
    } else if (hit.compareTag("Enemy")) {
        engine().sendMessage(hit, "ApplyDamage", enemyDamage);
    }
}

void BulletScript::update() {
    if (fireHit) {
        return;
    }
    platform::RaycastHit hit;
    if (!platform::Physics::raycast(node().position(), node().forward(), kRayLength, &hit)) {
        return;
    }
    // Set before effects and messages, so a contact reported while this hit is being handled, or
    // before the bullet is gone, is ignored.
    fireHit = true;
    platform::SceneObject* other = hit.object.get();
    if (other != nullptr) {
        // No removal is scheduled for this copy, unlike the one at the hit point below.
        spawnEffect(other->node().position(), other->node().rotation());
    }
    if (platform::SceneObject* spark = spawnEffect(hit.point, glm::quat(1, 0, 0, 0))) {
        engine().world().destroy(*spark, kEffectLifetime);
    }
    if (other != nullptr) {
        damage(*other);
    }
    if (auto* blast = getComponent<BulletBlast>()) {
        // Passing the struck object keeps it out of the splash, so it does not take the warhead's
        // damage on top of the bullet's own.
        blast->burst(hit.point, other);
    }
    engine().world().destroy(object());
}

void BulletScript::onCollisionEnter(const platform::Collision& collision) {
    if (fireHit) {
        return;
    }
    fireHit = true;
    // A contact may carry no points; the bullet's own position then stands in for both the effect
    // and the burst.
    const glm::vec3 at = collision.pointCount > 0 ? collision.points[0].point : node().position();
    if (platform::SceneObject* spark = spawnEffect(at, glm::quat(1, 0, 0, 0))) {
        engine().world().destroy(*spark, kEffectLifetime);
    }
    platform::SceneObject* other = collision.other.get();
    if (other != nullptr) {
        damage(*other);
    }
    if (auto* blast = getComponent<BulletBlast>()) {
        blast->burst(at, other);
    }
    engine().world().destroy(object());
}

}  // namespace game
