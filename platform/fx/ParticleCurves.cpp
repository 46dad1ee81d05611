/*
 * Turns loose size and colour keys into evenly spaced tables that can be read without searching.
 * Keys are made finite and clamped, then sorted by time, and only then sampled, since the sampler
 * relies on that order. Until bake() runs, the constructor's tables give size 1 and white.
 */
#include "platform/fx/ParticleCurves.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Needs at least one key; before the first and after the last the value holds flat. With keys (0,
// 1) and (0.5, 3), t = 0.25 gives f = 0.5 and the value 2.
template <class K, class V, class Time, class Value>
V sample(const std::vector<K>& keys, float t, Time time, Value value) {
    if (t <= time(keys.front())) {
        return value(keys.front());
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        float t1 = time(keys[i]);
        if (t <= t1) {
            float t0 = time(keys[i - 1]);
            float f = t1 > t0 ? (t - t0) / (t1 - t0) : 1.0f;
            return value(keys[i - 1]) + (value(keys[i]) - value(keys[i - 1])) * f;
        }
    }
    return value(keys.back());
}

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

ParticleCurves::ParticleCurves() {
    size_.fill(1.0f);
    color_.fill(glm::vec4(1));
}

void ParticleCurves::bake(const std::vector<glm::vec2>& sizeKeys,
                          const std::vector<ColorKey>& colorKeys) {
    std::vector<glm::vec2> sizes;
    for (glm::vec2 k : sizeKeys) {
        // NaN is replaced before the clamp, which would let it through; a NaN time would break the
        // ordering the sort needs.
        sizes.emplace_back(std::clamp(finiteOr(k.x, 0), 0.0f, 1.0f),
                           std::max(finiteOr(k.y, 1), 0.0f));
    }
    // Stable, so two keys at the same time keep their given order and make a jump there.
    std::stable_sort(sizes.begin(), sizes.end(),
                     [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
    std::vector<ColorKey> colors;
    for (const ColorKey& k : colorKeys) {
        glm::vec4 c = k.color;
        for (int i = 0; i < 4; ++i) {
            c[i] = std::clamp(finiteOr(c[i], 1), 0.0f, 1.0f);
        }
        colors.push_back({std::clamp(finiteOr(k.time, 0), 0.0f, 1.0f), c});
    }
    std::stable_sort(colors.begin(), colors.end(),
                     [](const ColorKey& a, const ColorKey& b) { return a.time < b.time; });

    maxSize_ = 0;
    for (int i = 0; i <= kSteps; ++i) {
        float t = static_cast<float>(i) / kSteps;
        size_[i] = sizes.empty() ? 1.0f
                                 : sample<glm::vec2, float>(
                                       sizes, t, [](glm::vec2 k) { return k.x; },
                                       [](glm::vec2 k) { return k.y; });
        color_[i] = colors.empty() ? glm::vec4(1)
                                   : sample<ColorKey, glm::vec4>(
                                         colors, t, [](const ColorKey& k) { return k.time; },
                                         [](const ColorKey& k) { return k.color; });
        maxSize_ = std::max(maxSize_, size_[i]);
    }
    // A key between two table steps still counts for the bounds.
    for (glm::vec2 k : sizes) {
        // A peak at 0.51 lies between steps 16 (0.5) and 17 (0.53125), so neither entry samples it
        // exactly.
        maxSize_ = std::max(maxSize_, k.y);
    }
}

}  // namespace platform
