#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class SceneObject;

/// Who fired a bullet: the WeaponController puts one on every bullet it launches, naming the
/// aircraft that fired. Before each physics step the bullet looks along its flight for that
/// step and `lookAhead` metres more (as far as a bullet's own hit test looks); an aircraft it
/// is about to strike notes the shooter, so that the ApplyDamage the hit sends next is put down
/// to the shooter. An aircraft it touches notes the shooter as well.
class ProjectileOwner : public Component {
public:
    Ref<SceneObject> owner;
    float lookAhead = 1.3f;

    /// Names the shooter and looks ahead at once: a bullet fired point-blank strikes before
    /// its first physics step.
    void launchedBy(SceneObject& shooter);

    void fixedUpdate() override;

    static void describe(TypeInfo<ProjectileOwner>& t);

private:
    void lookOut(float seconds);
    std::vector<RaycastHit> hits_;
};

}  // namespace platform
