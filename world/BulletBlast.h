#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace game {

/// The warhead of a heavy round (the robot's rocket). Where its bullet is spent (BulletScript's
/// hit, or BulletRange at the end of its flight) it bursts: an `explosionPrefab` at that point,
/// and `enemyDamage` for every object tagged "Enemy" (or `playerDamage` for one tagged "Player")
/// whose collider reaches into `radius` metres of it, each object once, sent as `ApplyDamage`.
/// The object the round struck has had the round's own damage and is left out.
///
///     {"type": "BulletBlast", "radius": 5, "enemyDamage": 45,
///      "explosionPrefab": {"template": "Explosion"}}
class BulletBlast : public platform::Component {
public:
    /// Metres from the burst point.
    float radius = 4;
    float enemyDamage = 0;
    float playerDamage = 0;
    /// The effect at the burst point; it is removed after kEffectLifetime seconds at most.
    platform::TemplateRef explosionPrefab;

    // ---- read-only ----
    /// Objects the last burst damaged.
    int damaged = 0;

    static constexpr double kEffectLifetime = 5;

    /// Bursts at `at`, once per round; `struck` (may be null) is left out of the splash.
    void burst(const glm::vec3& at, const platform::SceneObject* struck);

    static void describe(platform::TypeInfo<BulletBlast>& t);

private:
    bool burst_ = false;
};

}  // namespace game
