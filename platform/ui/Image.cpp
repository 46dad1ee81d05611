/*
 * Registers an image's fields by name and turns its stored fill amount into a fraction from 0 to
 * 1.
 */
#include "platform/ui/Image.h"

#include <cmath>

namespace platform {

float Image::clampedFill() const {
    // NaN fails both comparisons below and would otherwise be returned unchanged.
    if (std::isnan(fillAmount)) {
        return 0;
    }
    return fillAmount < 0 ? 0 : (fillAmount > 1 ? 1 : fillAmount);
}

void Image::describe(TypeInfo<Image>& t) {
    t.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("raycastTarget", &Image::raycastTarget);
}

}  // namespace platform
