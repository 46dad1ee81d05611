#pragma once

#include <glm/glm.hpp>

namespace platform {

class ValueCodec;

/// One key of a colour gradient over a particle's life: at `time` (0 = birth, 1 = death) the
/// particle has `color` (alpha included); between keys the colour is blended linearly.
///
/// Files write a key as five numbers, `[time, r, g, b, a]` (or four, with alpha 1):
///
///     "colorOverLifetime": [[0, 1, 0.9, 0.6, 0], [0.2, 1, 0.5, 0.1, 1], [1, 0.2, 0.1, 0.1, 0]]
struct ColorKey {
    float time = 0;
    glm::vec4 color{1};

    bool operator==(const ColorKey&) const = default;

    static const ValueCodec& codec();
};

}  // namespace platform
