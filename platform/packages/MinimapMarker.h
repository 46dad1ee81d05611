#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

/// An object's icon on the minimap. The minimap view draws every enabled marker of active objects
/// from above; removing the marker takes the object off the map.
///
///     {"type": "MinimapMarker", "icon": "enemy", "color": [1, 0.2, 0.2, 1], "size": 24}
class MinimapMarker : public Component {
public:
    /// Icon sprite name from content/textures; empty: a plain dot.
    std::string icon;
    glm::vec4 color{1, 1, 1, 1};
    /// Icon size on the map, in canvas pixels.
    float size = 24;

    static void describe(TypeInfo<MinimapMarker>& t);

    /// Takes `target` off the minimap: its marker (on it or below it) is disabled, or removed for
    /// good with `destroy`. Returns false when `target` has no marker.
    static bool removeItem(SceneObject& target, bool destroy);
};

}  // namespace platform
