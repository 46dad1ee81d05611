#include "platform/render/QualityPreset.h"

#include <algorithm>

namespace platform {

const std::array<QualityPreset, QualityPreset::kCount>& QualityPreset::all() {
    // Costs on a software rasteriser go with the pixels: the render scale halves them from one
    // step to the next below High; the shadow map's fill and lookups are the next largest. A
    // minimap redrawn every other frame costs half, and still moves smoothly enough to read.
    // The draw distance comes next: the levels' streets are lined with buildings whose far
    // blocks cost vertex work out of all proportion to the pixels they cover; the fog closes in
    // to hide where the view ends.
    static const std::array<QualityPreset, kCount> presets = {{
        {"Low", 0.5f, 0, 110, 0.35f, 3, false, false, false},
        {"Medium", 0.625f, 1024, 170, 0.6f, 3, false, false, true},
        {"High", 1.0f, 1024, 400, 1.0f, 2, true, true, true},
        {"Ultra", 1.0f, 2048, 0, 1.0f, 1, true, true, true},
    }};
    return presets;
}

const QualityPreset& QualityPreset::at(int index) {
    return all()[static_cast<std::size_t>(std::clamp(index, 0, kCount - 1))];
}

}  // namespace platform
