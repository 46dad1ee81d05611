#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

namespace platform {

class Node;
class SceneObject;

/// One weapon of an aircraft (a WeaponController fires it): which bullet it fires, from which
/// muzzles, how often and how fast. A volley puts one bullet at each muzzle, at the muzzle's
/// place and turned as it is, its body flying along the muzzle's forward at `speed` (plus the
/// aircraft's own velocity with `inheritVelocity`), and removes it after `lifetime` seconds
/// unless it has gone before. A weapon with no muzzles fires from its own object.
///
///     {"name": "Guns", "components": [{"type": "AircraftWeapon", "bullet": {"template":
///     "PlaneBullet"},
///      "muzzles": [{"ref": "Plane/Muzzle1"}, {"ref": "Plane/Muzzle2"}], "fireRate": 8}]}
class AircraftWeapon : public Component {
public:
    std::string weaponName;
    TemplateRef bullet;
    std::vector<Ref<Node>> muzzles;
    /// Volleys a second.
    float fireRate = 8;
    /// m/s.
    float speed = 150;
    float lifetime = 5;
    bool inheritVelocity = true;
    // ---- read-only ----
    int volleys = 0;
    int bulletsFired = 0;

    /// Fires a volley now if the rate allows (at most `fireRate` a second, however often it is
    /// asked); the bullets carry `shooter` as their owner. Returns how many bullets it fired.
    int fire(SceneObject& shooter, const glm::vec3& shooterVelocity);

    static void describe(TypeInfo<AircraftWeapon>& t);

private:
    bool usable();

    double nextVolley_ = -1;
    bool reported_ = false;
};

}  // namespace platform
