#pragma once

#include <glm/glm.hpp>

#include "platform/ui/GuiRect.h"
#include "platform/ui/UiRect.h"

namespace platform {

/// Maps the 1920 x 1080 virtual canvas onto a screen of any size: scaled uniformly to fit and
/// centred, with bars on the two sides or above and below. The interface's hit tests and the
/// renderer share this one mapping, so what is drawn is what is hit.
///
/// Screen points here have their origin at the bottom left, y up, as Input reports touches;
/// the gui* functions give the top-left origin that the immediate-mode pass and ImGui use.
class CanvasScaler {
public:
    static constexpr float kWidth = 1920;
    static constexpr float kHeight = 1080;

    /// A screen of zero or negative size is taken as one pixel, so the mapping never divides
    /// by zero while a window is minimised.
    explicit CanvasScaler(glm::ivec2 screenSize);

    glm::vec2 screenSize() const { return screen_; }
    /// Screen pixels per canvas pixel.
    float scale() const { return scale_; }
    /// Where the canvas's bottom-left corner lies on the screen.
    glm::vec2 offset() const { return offset_; }
    /// The canvas area on the screen; the bars outside it show no canvas.
    UiRect viewport() const;
    static UiRect canvasRect() { return {{0, 0}, {kWidth, kHeight}}; }
    /// Whether a canvas point lies on the canvas rather than in a bar.
    static bool onCanvas(glm::vec2 canvasPoint) { return canvasRect().contains(canvasPoint); }

    glm::vec2 screenToCanvas(glm::vec2 screen) const;
    glm::vec2 canvasToScreen(glm::vec2 canvas) const;
    UiRect canvasToScreen(const UiRect& canvas) const;

    /// Bottom-left screen pixels to the top-left pixels of the immediate-mode pass, and back.
    glm::vec2 screenToGui(glm::vec2 screen) const { return {screen.x, screen_.y - screen.y}; }
    glm::vec2 guiToScreen(glm::vec2 gui) const { return {gui.x, screen_.y - gui.y}; }
    /// A canvas rectangle as the renderer hands it to ImGui.
    GuiRect canvasToGui(const UiRect& canvas) const;
    glm::vec2 guiToCanvas(glm::vec2 gui) const { return screenToCanvas(guiToScreen(gui)); }

private:
    glm::vec2 screen_;
    float scale_;
    glm::vec2 offset_;
};

}  // namespace platform
