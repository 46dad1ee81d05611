#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

/// Where a text sits inside its rectangle.
enum class TextAlignment : int {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A line (or lines) of text filling its object's rectangle. The renderer draws it; the
/// interface only hit-tests it when `raycastTarget` is set.
class Text : public Component {
public:
    std::string text;
    /// In canvas pixels; the renderer scales it with the canvas.
    float fontSize = 36;
    glm::vec4 color{1, 1, 1, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool raycastTarget = false;

    static void describe(TypeInfo<Text>& t);
};

}  // namespace platform
