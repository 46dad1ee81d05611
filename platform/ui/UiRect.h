#pragma once

#include <glm/glm.hpp>

namespace platform {

/// An axis-aligned rectangle in canvas pixels (origin at the bottom left, y up).
struct UiRect {
    glm::vec2 min{0};
    glm::vec2 max{0};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    /// Edges count as inside; a rectangle turned inside out (negative size) holds no point.
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    bool operator==(const UiRect&) const = default;
};

}  // namespace platform
