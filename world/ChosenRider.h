#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// Seats the rider the player chose on the bike: of `riders` (one figure per selectable rider,
/// in the order of the rider numbers), the one at `PlayerSelection.SelectCount` is shown and the
/// others hidden when the level wakes. The shown one is moved first among its siblings, so that
/// the joystick's animation (JoystickEvent, which takes the first ParameterAnimation under the
/// rider) drives the figure that is seen. An index outside the list seats the first rider.
///
///     {"type": "ChosenRider", "riders": [{"ref": "Player/Main/Player/Rider1"}, ...]}
class ChosenRider : public platform::Component {
public:
    std::vector<platform::Ref<platform::SceneObject>> riders;

    // ---- read-only ----
    /// The index of the rider shown.
    int shown = 0;

    void awake() override;

    static void describe(platform::TypeInfo<ChosenRider>& t);
};

}  // namespace game
