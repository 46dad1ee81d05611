#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

enum class FogMode : int { Linear, Exponential, ExponentialSquared };

/// A scene's ambient light and distance fog. The first enabled RenderSettings on an active
/// object counts; without one there is a soft grey ambient light and no fog.
///
/// Scene file:
///
///     {"type": "RenderSettings", "ambientColor": [0.45, 0.47, 0.52, 1], "fog": true,
///      "fogColor": [0.62, 0.7, 0.78, 1], "fogMode": "Linear", "fogStart": 60, "fogEnd": 400}
///
/// Exponential fogs use `fogDensity` (per world unit) instead of start and end.
class RenderSettings : public Component {
public:
    glm::vec4 ambientColor{0.4f, 0.4f, 0.45f, 1};
    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1};
    FogMode fogMode = FogMode::Linear;
    float fogDensity = 0.01f;
    float fogStart = 0;
    float fogEnd = 300;

    static void describe(TypeInfo<RenderSettings>& t);
};

}  // namespace platform
