#pragma once

#include "platform/core/Component.h"
#include "platform/core/Task.h"
#include "platform/core/Template.h"

namespace game {

/// An enemy car the player's robot can wreck. The first Destroy sets it burning: its route
/// walker and agent stop (or its AI driver, which then brakes), it is pushed along the rammer's
/// heading, `Fire` is attached at once, `Explosion` 3 s later, and the car with its effects is
/// removed 5 s after that (8 s after the hit). Later calls change nothing. A wreck made this way is
/// not a counted target.
class CarDestruction : public platform::Component {
public:
    /// Explosion effect, attached 3 s after the hit.
    platform::TemplateRef Explosion;
    /// Fire effect, attached at the hit.
    platform::TemplateRef Fire;
    /// The car has been hit; it cannot be wrecked again.
    bool isDestroyed = false;

    /// Newtons along the rammer's forward axis, over the next physics step.
    static constexpr float kPushForce = 1000;
    static constexpr double kExplosionDelay = 3;
    static constexpr double kRemovalDelay = 5;

    static void describe(platform::TypeInfo<CarDestruction>& t);

    void awake() override;

    /// Wrecks the car; `hittingObject`'s forward axis gives the push direction (no push without
    /// one).
    void Destroy(platform::SceneObject* hittingObject);

private:
    platform::Task explodeLater();
    void attach(const platform::TemplateRef& effect);
};

}  // namespace game
