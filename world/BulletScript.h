#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace game {

/// A flying bullet. Each frame it looks 1.3 m ahead along its forward axis; it also hears its
/// physics contacts. The first hit either way spends it: it spawns its impact effect, sends
/// `palyerDamage` to an object tagged "Player" or `enemyDamage` to one tagged "Enemy" (the
/// `ApplyDamage` message; other tags get nothing) and removes itself, so one bullet damages at
/// most once. The hit object is the one that owns the body that was hit, so a hit on any part of
/// the rider's vehicle reaches the vehicle. A round with a warhead (BulletBlast) bursts where it
/// hits, after the struck object has had its damage.
///
/// A ray hit leaves two effects: one on the hit object's pivot (left to remove itself) and one at
/// the hit point, removed after 3 s. A contact hit leaves one, at the contact point.
class BulletScript : public platform::Component {
public:
    /// The impact effect.
    platform::TemplateRef hitExplosionPrefab;
    /// Damage sent to an object tagged "Player".
    float palyerDamage = 0;
    /// Damage sent to an object tagged "Enemy".
    float enemyDamage = 0;

    /// How far ahead the bullet looks each frame, metres.
    static constexpr float kRayLength = 1.3f;
    /// Seconds an impact effect spawned at the hit point stays.
    static constexpr double kEffectLifetime = 3;

    static void describe(platform::TypeInfo<BulletScript>& t);

    void update() override;
    void onCollisionEnter(const platform::Collision& collision) override;

private:
    /// The effect copy, or nothing without an effect template.
    platform::SceneObject* spawnEffect(const glm::vec3& at, const glm::quat& rotation);
    void damage(platform::SceneObject& hit);

    /// Set by the first hit; later hits are ignored.
    bool fireHit = false;
};

}  // namespace game
