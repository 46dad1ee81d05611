#pragma once

#include <glm/glm.hpp>

namespace platform {

/// A rectangle of the immediate-mode pass: screen pixels, origin at the top left, y down, the way
/// Dear ImGui and classic immediate-mode interfaces measure.
struct GuiRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    glm::vec2 topLeft() const { return {x, y}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool contains(glm::vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    bool operator==(const GuiRect&) const = default;
};

}  // namespace platform
