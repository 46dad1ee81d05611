#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class SceneObject;

/// The aircraft kit's hit points. It takes the `ApplyDamage` message like every other target;
/// when the hit points run out it calls OnDead on the aircraft's death hooks
/// (AircraftDeathHook, on its object and children) once, with the object that dealt the last
/// hit. A bullet fired by a WeaponController carries its shooter (ProjectileOwner), which is how
/// the aircraft learns who hit it; damage from anything else has no known dealer (nullptr).
/// Damage from the aircraft's own bullets is ignored.
///
///     {"type": "AircraftDamage", "hitPoints": 60}
class AircraftDamage : public Component {
public:
    float hitPoints = 100;
    // ---- read-only ----
    bool isDead = false;
    /// Who dealt the last hit; empty when it was not known.
    Ref<SceneObject> lastAttacker;

    /// Takes `amount` off the hit points (nothing once dead; an amount not above 0 does
    /// nothing).
    void ApplyDamage(float amount);
    /// A bullet of `attacker` is striking now: the next ApplyDamage, within a few physics steps,
    /// is theirs.
    void noteAttacker(SceneObject* attacker);

    void onCollisionEnter(const Collision& collision) override;

    static void describe(TypeInfo<AircraftDamage>& t);

private:
    Ref<SceneObject> noted_;
    std::uint64_t notedAt_ = 0;
    bool hasNote_ = false;
    bool badAmount_ = false;
};

}  // namespace platform
