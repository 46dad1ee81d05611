#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

/// How much of an image is drawn when `fillAmount` is below 1.
enum class FillMethod : int {
    None,
    Horizontal,
    Vertical,
    Radial360,
};

/// A coloured (and optionally textured) rectangle filling its object's rectangle: panels,
/// icons, progress bars.
class Image : public Component {
public:
    /// Multiplies the sprite; the whole colour when there is no sprite.
    glm::vec4 color{1, 1, 1, 1};
    /// A texture name from content/textures; empty draws a plain colour.
    std::string sprite;
    /// The drawn fraction for a fill method other than None. Kept as written so game code can
    /// read back what it set; drawing clamps it to 0..1 (see clampedFill).
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::None;
    /// Which edge (or, for Radial360, which quarter) the fill starts from: for Horizontal 0 is
    /// the left and 1 the right; for Vertical 0 is the bottom and 1 the top; for Radial360
    /// 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    bool raycastTarget = true;

    float clampedFill() const;

    static void describe(TypeInfo<Image>& t);
};

}  // namespace platform
