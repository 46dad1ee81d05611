#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/ui/GuiRect.h"

namespace platform {

class SceneObject;

enum class GuiItemKind { Button, Label, Box, Circle, Polygon, Image, Blocker };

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
    /// Box and Image: corner radius in pass pixels. An image rounded by half its shorter side
    /// or more is an ellipse (a circle when square).
    float rounding = 0;
    /// Box, Circle and Polygon: 0 fills the shape; above 0, an outline this many pixels wide.
    float thickness = 0;
    /// Polygon: the corners of a convex shape, in pass pixels, in either winding.
    std::vector<glm::vec2> points;
    /// Image: a texture name (a file under content/textures or a camera's target texture).
    std::string texture;
    /// Label: where the text sits in the rectangle, as TextAlignment counts (0 upper left, 4
    /// middle centre, 8 lower right).
    int alignment = 0;
    /// Image: the part of the texture shown, as (u0, v0, u1, v1) with (u0, v0) at the rectangle's
    /// top left and v running down the picture as it is seen, whatever the texture's row order.
    glm::vec4 uv{0, 0, 1, 1};
    /// The interface object it is drawn with (see Gui::setLayer); empty: over every canvas.
    Ref<SceneObject> layer;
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
    /// A label in a colour and placed in its rectangle by `alignment` (as TextAlignment counts).
    void label(const GuiRect& r, std::string_view text, glm::vec4 color, int alignment);
    /// Takes every press that starts inside `r`, so nothing under it (canvas buttons,
    /// joysticks) reacts; draws nothing and never clicks. What covers the whole game, a
    /// full-screen ad, puts one under its own buttons. `name` says what it is in messages.
    void blockPresses(const GuiRect& r, std::string_view name);
    /// A plain rectangle, with rounded corners, or (thickness above 0) its outline.
    void box(const GuiRect& r, glm::vec4 color, float rounding = 0, float thickness = 0);
    /// A disc, or (thickness above 0) a ring whose outer edge has that radius.
    void circle(glm::vec2 centre, float radius, glm::vec4 color, float thickness = 0);
    /// A filled convex polygon, or (thickness above 0) its closed outline.
    void polygon(std::vector<glm::vec2> points, glm::vec4 color, float thickness = 0);
    /// A texture in a rectangle, tinted; `rounding` as for GuiItem (a round minimap, an icon).
    void image(const GuiRect& r, std::string_view texture, glm::vec4 tint = {1, 1, 1, 1},
               float rounding = 0, glm::vec4 uv = {0, 0, 1, 1});

    /// Items added from now on are drawn with `object` of an interface tree, in its canvas's
    /// stacking: over what is drawn before it, under what comes after it (a pause panel covers
    /// an on-screen joystick), and kept out of the letter-box bars. nullptr (the default at the
    /// start of each pass) puts them over every canvas again. An item whose object is gone by
    /// the time the frame is drawn, or whose canvas is not drawn, is not drawn; one whose object
    /// is under no canvas at all is drawn on top.
    void setLayer(SceneObject* object);

    glm::vec2 screenSize() const { return input_.screenSize; }
    const std::vector<GuiItem>& items() const { return items_; }
    /// Whether `point` lies on a button (or a press blocker) of this pass (the last one drawn
    /// until the next reset), topmost first; nullptr otherwise.
    const GuiItem* buttonAt(glm::vec2 point) const;

    /// Starts a new frame: forgets the items and takes this frame's press state.
    void reset(const GuiFrameInput& input);

private:
    GuiFrameInput input_;
    std::vector<GuiItem> items_;
    bool releaseTaken_ = false;
    Ref<SceneObject> layer_;
};

}  // namespace platform
