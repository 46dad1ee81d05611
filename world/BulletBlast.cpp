/*
 * Deals splash damage around a point and spawns the explosion effect there. A burst first marks
 * itself as done, then places the effect, then gathers colliders in the radius and messages the
 * tagged objects that own them. The damage is the full amount anywhere inside the radius, with no
 * falloff by distance.
 */
#include "world/BulletBlast.h"

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace game {

void BulletBlast::describe(platform::TypeInfo<BulletBlast>& t) {
    t.field("radius", &BulletBlast::radius)
        .field("enemyDamage", &BulletBlast::enemyDamage)
        .field("playerDamage", &BulletBlast::playerDamage)
        .field("explosionPrefab", &BulletBlast::explosionPrefab)
        .field("damaged", &BulletBlast::damaged);
}

void BulletBlast::burst(const glm::vec3& at, const platform::SceneObject* struck) {
    if (burst_) {
        return;
    }
    // Set before any effect or message goes out, so a second call returns at once even if it comes
    // while this burst is still sending damage.
    burst_ = true;
    damaged = 0;
    if (explosionPrefab) {
        platform::SceneObject& effect =
            engine().instantiate(*explosionPrefab.get(), at, glm::quat(1, 0, 0, 0));
        engine().world().destroy(effect, kEffectLifetime);
    }
    // Tested after the effect, so a round with radius 0 still shows its explosion and reports 0
    // damaged.
    if (radius <= 0) {
        return;
    }
    // The overlap lists colliders in the order they joined the world, so the messages go out
    // in the same order on every run; an object with several colliders is hurt once.
    std::vector<platform::SceneObject*> hurt;
    for (platform::Collider* collider : platform::Physics::overlapSphere(at, radius)) {
        platform::SceneObject* target = &collider->owner();
        // `struck` is only compared, never read through, so null simply excludes nothing. An enemy
        // with three colliders in reach gets one message and adds 1 to `damaged`.
        if (target == struck || target == &object() ||
            std::find(hurt.begin(), hurt.end(), target) != hurt.end()) {
            continue;
        }
        if (target->compareTag("Enemy") && enemyDamage > 0) {
            hurt.push_back(target);
            engine().sendMessage(*target, "ApplyDamage", enemyDamage);
        } else if (target->compareTag("Player") && playerDamage > 0) {
            hurt.push_back(target);
            engine().sendMessage(*target, "ApplyDamage", playerDamage);
        }
    }
    damaged = static_cast<int>(hurt.size());
}

}  // namespace game
