#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace game {

/// Where one control of an on-screen control set goes when the player has chosen the one-hand
/// layout (see ControlSetLayout); its RectPlacement as written in the scene is the two-hand
/// place. Sizes and offsets are those of an interface size of 100 %.
///
///     {"type": "OneHandPlacement", "anchor": [1, 0], "position": [-140, 200],
///      "latching": true}
class OneHandPlacement : public platform::Component {
public:
    /// Both anchors of the control's RectPlacement.
    glm::vec2 anchor{1, 0};
    glm::vec2 position{0, 0};
    /// (0, 0): the two-hand size.
    glm::vec2 size{0, 0};
    /// Hidden in the one-hand layout when false (there is no second thumb for it).
    bool shown = true;
    /// Its PressBinding latches in the one-hand layout: a tap holds it down until the next tap,
    /// so a thumb that must steer need not hold the throttle.
    bool latching = false;

    static void describe(platform::TypeInfo<OneHandPlacement>& t);
};

}  // namespace game
