#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ui/GuiRect.h"

namespace platform {

enum class GuiItemKind { Button, Label, Box };

/// One thing drawn by the immediate-mode pass this frame, for the renderer and for tests.
struct GuiItem {
    GuiItemKind kind = GuiItemKind::Box;
    GuiRect rect;
    std::string label;
    glm::vec4 color{1, 1, 1, 1};
    /// The pointer or the pressing finger is over it.
    bool hot = false;
    /// A press that began on it is held and still over it.
    bool pressed = false;
};

/// What the interface module tells the pass about presses, in the pass's coordinates (screen
/// pixels, origin top left, y down).
struct GuiFrameInput {
    glm::vec2 screenSize{1920, 1080};
    /// Where the mouse or the pressing finger is, when there is one.
    std::optional<glm::vec2> hover;
    /// A press held by the immediate-mode pass: where it began and where it is now.
    std::optional<glm::vec2> pressStart;
    std::optional<glm::vec2> pressAt;
    /// A press of the pass that ended this frame: where it began and where it ended.
    std::optional<glm::vec2> releaseStart;
    std::optional<glm::vec2> releaseAt;
};

/// The immediate-mode pass handed to Component::onGui. Calls describe this frame's items; the
/// renderer draws them after the pass. Immediate-mode buttons lie over every canvas: a press
/// that starts on one (as drawn last frame) belongs to the pass, not to the canvases below.
class Gui {
public:
    /// True in the frame in which a press that began inside `r` ends inside `r`. When buttons
    /// overlap, the first one asked in the frame takes the click.
    bool button(const GuiRect& r, std::string_view label);
    void label(const GuiRect& r, std::string_view text);
    void box(const GuiRect& r, glm::vec4 color);

    glm::vec2 screenSize() const { return input_.screenSize; }
    const std::vector<GuiItem>& items() const { return items_; }
    /// Whether `point` lies on a button drawn in this pass (the last one drawn until the next
    /// reset), topmost first; nullptr otherwise.
    const GuiItem* buttonAt(glm::vec2 point) const;

    /// Starts a new frame: forgets the items and takes this frame's press state.
    void reset(const GuiFrameInput& input);

private:
    GuiFrameInput input_;
    std::vector<GuiItem> items_;
    bool releaseTaken_ = false;
};

}  // namespace platform
