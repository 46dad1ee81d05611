/*
 * Creates a bullet at a muzzle and sets it moving, or refuses the shot and logs the reason. All
 * checks come before the copy is made, so a refused shot leaves nothing in the scene.
 */
#include "world/BulletLaunch.h"

#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace game {
namespace {

// The flag belongs to the caller and covers all reasons together: once one has been logged, a
// different failure with the same flag stays silent.
void reportOnce(const platform::Component& shooter, bool& reported, const std::string& why) {
    if (reported) {
        return;
    }
    reported = true;
    platform::Log::warning("COMBAT: " + shooter.typeDesc().name() + " on \"" +
                           shooter.object().path() + "\" cannot fire: " + why);
}

}  // namespace

platform::SceneObject* launchBullet(const platform::Component& shooter,
                                    const platform::TemplateRef& prefab,
                                    const platform::Node* muzzle, float fireSpeed, bool& reported) {
    if (!prefab) {
        reportOnce(shooter, reported, "no bulletPrefab");
        return nullptr;
    }
    if (muzzle == nullptr) {
        reportOnce(shooter, reported, "no bullet spawn point");
        return nullptr;
    }
    // Looks at the template's prototype rather than at a fresh copy, so there is no bullet to
    // clean up when the body is missing.
    if (prefab->prototype().getComponent<platform::Rigidbody>() == nullptr) {
        reportOnce(shooter, reported,
                   "template \"" + prefab.name() + "\" has no Rigidbody on its root");
        return nullptr;
    }
    platform::Engine& engine = shooter.engine();
    platform::SceneObject& bullet =
        engine.instantiate(*prefab.get(), muzzle->position(), muzzle->rotation());
    if (auto* body = bullet.getComponent<platform::Rigidbody>()) {
        // The physics step is a factor of the speed, so changing it changes every bullet: 5000
        // gives 100 m/s at 0.02 s but 50 m/s at 0.01 s.
        body->velocity = bullet.node().forward() * fireSpeed * engine.time().fixedDeltaTime();
    }
    engine.world().destroy(bullet, kBulletLifetime);
    return &bullet;
}

}  // namespace game
