#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// Arms the robot with the gun the player took in the gun selection. When the level wakes it
/// reads the key `TankSelected` (0 to 4 for guns 1 to 5), shows that gun's object of `guns`
/// (each carries a RobotGun) and hides the others, and gives its volley to the RobotPlay on
/// this object (template, muzzles, launch factor, cool-down, sound) and its aim range and the
/// height of its muzzle to the RobotFollow here, if any. An index with no gun behind it arms gun 1
/// and says so in one line.
///
///     {"type": "ChosenGun", "guns": [{"ref": "Robot/Guns/Gun1"}, ..., {"ref": "Robot/Guns/Gun5"}]}
class ChosenGun : public platform::Component {
public:
    /// The guns in the order of their numbers in the gun selection.
    std::vector<platform::Ref<platform::SceneObject>> guns;

    // ---- read-only ----
    /// The index of the gun the robot carries; -1 when it carries none of `guns`.
    int armed = -1;

    void awake() override;

    static void describe(platform::TypeInfo<ChosenGun>& t);
};

}  // namespace game
