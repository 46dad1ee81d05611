#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "platform/fx/ColorKey.h"

namespace platform {

/// A particle's size factor and colour over its life, baked into small tables when an effect
/// starts so that drawing thousands of particles costs one table look-up each.
class ParticleCurves {
public:
    static constexpr int kSteps = 32;

    ParticleCurves();

    /// Keys may come in any order; times are clamped to 0..1. No size keys: a factor of 1
    /// throughout; no colour keys: white throughout.
    void bake(const std::vector<glm::vec2>& sizeKeys, const std::vector<ColorKey>& colorKeys);

    /// `t` is the fraction of the life lived, 0..1.
    float size(float t) const {
        float x = glm::clamp(t, 0.0f, 1.0f) * kSteps;
        int i = static_cast<int>(x);
        i = i >= kSteps ? kSteps - 1 : i;
        float f = x - static_cast<float>(i);
        return size_[i] + (size_[i + 1] - size_[i]) * f;
    }
    glm::vec4 color(float t) const {
        float x = glm::clamp(t, 0.0f, 1.0f) * kSteps;
        int i = static_cast<int>(x);
        i = i >= kSteps ? kSteps - 1 : i;
        float f = x - static_cast<float>(i);
        return color_[i] + (color_[i + 1] - color_[i]) * f;
    }
    /// The largest size factor anywhere in the life (for bounds).
    float maxSize() const { return maxSize_; }

private:
    std::array<float, kSteps + 1> size_{};
    std::array<glm::vec4, kSteps + 1> color_{};
    float maxSize_ = 1;
};

}  // namespace platform
