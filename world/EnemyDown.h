#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class HealthManager;

/// What becomes of an enemy once its health has run out (HealthManager, on the same object,
/// counts the kill and silences its gun; this is the body's part). On a gangster car's gunner,
/// `vehicle` is the car: it is wrecked as the robot would wreck it (CarDestruction: it stops
/// and burns, explodes 3 s later and is gone 5 s after that), without a push. An enemy on foot
/// or in the air has no vehicle: its object is hidden `hideDelay` seconds after the death (its
/// wreck, the health's `wreckedPrefab`, stays behind). Either way `sound` plays once on the
/// level's own audio source (the "MainCamera"), so the player hears every kill.
///
///     {"type": "EnemyDown", "vehicle": {"ref": "Enemies/GangsterCar1"}, "sound": "enemyDown"}
class EnemyDown : public platform::Component {
public:
    /// The car this enemy rides (with a CarDestruction); empty for one on foot.
    platform::Ref<platform::SceneObject> vehicle;
    /// Seconds from the death to hiding an enemy without a vehicle; below 0: never hidden.
    float hideDelay = 0;
    platform::AudioClip sound;

    // ---- read-only ----
    /// The death has been dealt with.
    bool isDown = false;

    void start() override;
    void update() override;
    /// Hides the enemy (the delayed call "Hide").
    void Hide();

    static void describe(platform::TypeInfo<EnemyDown>& t);

private:
    platform::Ref<HealthManager> health_;
};

}  // namespace game
