#pragma once

#include "platform/core/Component.h"

namespace platform {

class SceneObject;

/// The aircraft kit's death hook: derive from it and override OnDead. The aircraft's
/// AircraftDamage calls OnDead once, when its hit points run out, on every hook of the aircraft
/// (its own object and its children), with the object that dealt the last hit: the aircraft
/// whose weapon fired the bullet, or nullptr when that is not known.
///
///     class EnemyDead : public platform::AircraftDeathHook {
///         void OnDead(platform::SceneObject* killer) override;
///     };
///     // registered with .base<platform::AircraftDeathHook>()
class AircraftDeathHook : public Component {
public:
    virtual void OnDead(SceneObject* killer);

    static void describe(TypeInfo<AircraftDeathHook>& t);
};

}  // namespace platform
