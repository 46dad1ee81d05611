#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

/// An object's icon on the minimap. Every Minimap draws the enabled markers of active objects
/// where its overhead camera sees them; removing the marker takes the object off the map.
///
///     {"type": "MinimapMarker", "icon": "enemy", "color": [1, 0.2, 0.2, 1], "size": 24,
///      "pinToEdge": true}
class MinimapMarker : public Component {
public:
    /// Icon sprite name from content/textures, tinted by `color`; empty: a plain dot.
    std::string icon;
    glm::vec4 color{1, 1, 1, 1};
    /// Icon size on the map, in canvas pixels.
    float size = 24;
    /// Off the map, the marker waits on the frame's rim in the direction of its object instead
    /// of disappearing: for targets the player has to find.
    bool pinToEdge = false;

    static void describe(TypeInfo<MinimapMarker>& t);

    /// Takes `target` off the minimap: its marker (on it or below it) is disabled, or removed for
    /// good with `destroy`. Returns false when `target` has no marker.
    static bool removeItem(SceneObject& target, bool destroy);

    /// The markers that show now (enabled, on active objects), in the order they were enabled.
    /// Kept as they come and go, so a map does not search the world every frame.
    static std::vector<MinimapMarker*> shown();

    void onEnable() override;
    void onDisable() override;
};

}  // namespace platform
