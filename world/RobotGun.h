#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"

namespace game {

/// One of the guns the robot can carry: what a volley of it is. It does nothing by itself;
/// ChosenGun hands the settings of the chosen one to the robot's RobotPlay (and its aim range
/// to RobotFollow). The object it sits on is the gun the player sees on the robot; `muzzles`
/// are usually its children, so a shotgun's fan of pellets is a fan of muzzle nodes.
///
///     {"type": "RobotGun", "bulletPrefab": {"template": "PistolRound"},
///      "muzzles": [{"ref": "Robot/Guns/Gun1/Muzzle"}], "FireSpeed": 4500, "shootRate": 0.38,
///      "bulletSound": "gunPistol", "aimRange": 50}
class RobotGun : public platform::Component {
public:
    platform::TemplateRef bulletPrefab;
    /// One bullet from each per volley, along its forward axis.
    std::vector<platform::Ref<platform::Node>> muzzles;
    /// Launch factor: FireSpeed × the physics step is the bullet's speed (4500 gives 90 m/s).
    int FireSpeed = 0;
    /// Seconds between volleys.
    float shootRate = 0;
    /// Played once per volley.
    platform::AudioClip bulletSound;
    /// Metres within which the robot turns to a target for this gun; 0 leaves the robot's own.
    float aimRange = 0;

    static void describe(platform::TypeInfo<RobotGun>& t);
};

}  // namespace game
