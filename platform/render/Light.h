#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

/// The sun: one directional light shining along its node's forward. The first enabled Light on
/// an active object lights the scene; others are ignored. With shadows on, objects that cast
/// shadows darken the ones that receive them within `shadowDistance` of the view.
///
/// Scene file:
///
///     {"type": "Light", "color": [1, 0.96, 0.84, 1], "intensity": 1.1, "shadows": true,
///      "shadowStrength": 0.7, "shadowDistance": 80}
class Light : public Component {
public:
    glm::vec4 color{1, 0.956f, 0.839f, 1};
    float intensity = 1;
    bool shadows = true;
    /// 0: shadows invisible, 1: only ambient light reaches shadowed surfaces.
    float shadowStrength = 0.8f;
    /// How far from the camera shadows are drawn, in world units.
    float shadowDistance = 80;
    /// Width and height of the shadow map in texels (256 to 4096).
    int shadowResolution = 2048;
    /// Pushes the compared depth away to keep surfaces from shadowing themselves.
    float shadowBias = 0.05f;

    static void describe(TypeInfo<Light>& t);
};

}  // namespace platform
