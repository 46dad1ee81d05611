/*
 * Works out one scale and one offset at construction; the conversions multiply and add with them,
 * or undo that to go back.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>

namespace platform {

// Each member is computed from those before it, so their declaration order matters. A 2400 x 1080
// screen gives min(1.25, 1) = 1 and offset (240, 0).
CanvasScaler::CanvasScaler(glm::ivec2 screenSize)
    : screen_(std::max(screenSize.x, 1), std::max(screenSize.y, 1)),
      scale_(std::min(screen_.x / kWidth, screen_.y / kHeight)),
      offset_((screen_ - glm::vec2(kWidth, kHeight) * scale_) * 0.5f) {}

UiRect CanvasScaler::viewport() const {
    return {offset_, offset_ + glm::vec2(kWidth, kHeight) * scale_};
}

glm::vec2 CanvasScaler::screenToCanvas(glm::vec2 screen) const {
    return (screen - offset_) / scale_;
}

glm::vec2 CanvasScaler::canvasToScreen(glm::vec2 canvas) const {
    return canvas * scale_ + offset_;
}

UiRect CanvasScaler::canvasToScreen(const UiRect& canvas) const {
    return {canvasToScreen(canvas.min), canvasToScreen(canvas.max)};
}

GuiRect CanvasScaler::canvasToGui(const UiRect& canvas) const {
    UiRect s = canvasToScreen(canvas);
    // The top edge of the canvas rectangle becomes the rectangle's origin once y points down.
    glm::vec2 topLeft = screenToGui({s.min.x, s.max.y});
    glm::vec2 size = s.size();
    return {topLeft.x, topLeft.y, size.x, size.y};
}

}  // namespace platform
