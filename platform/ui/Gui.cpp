/*
 * Records the immediate-mode items of one frame and answers button clicks from the press state
 * given to reset. reset starts each pass; the drawing calls then append to items_ in order, each
 * item stamped with the current layer, and the list stays readable through items and buttonAt
 * until the next reset. buttonAt treats later items as lying on top.
 */
#include "platform/ui/Gui.h"

#include "platform/core/SceneObject.h"  // Ref<SceneObject> needs the whole type

namespace platform {

void Gui::reset(const GuiFrameInput& input) {
    input_ = input;
    items_.clear();
    releaseTaken_ = false;
    layer_.reset();
}

void Gui::setLayer(SceneObject* object) {
    layer_ = Ref<SceneObject>(object);
}

bool Gui::button(const GuiRect& r, std::string_view label) {
    GuiItem item;
    item.kind = GuiItemKind::Button;
    item.rect = r;
    item.label = std::string(label);
    item.hot = input_.hover && r.contains(*input_.hover);
    item.pressed = input_.pressStart && input_.pressAt && r.contains(*input_.pressStart) &&
                   r.contains(*input_.pressAt);
    bool clicked = false;
    // Both ends of the press must lie in `r`: pressing inside and sliding off before lifting gives
    // no click. releaseTaken_ then keeps an overlapping button asked later in the frame from
    // clicking too.
    if (!releaseTaken_ && input_.releaseStart && input_.releaseAt &&
        r.contains(*input_.releaseStart) && r.contains(*input_.releaseAt)) {
        clicked = true;
        releaseTaken_ = true;
    }
    item.layer = layer_;
    items_.push_back(std::move(item));
    return clicked;
}

void Gui::label(const GuiRect& r, std::string_view text) {
    GuiItem item;
    item.kind = GuiItemKind::Label;
    item.rect = r;
    item.label = std::string(text);
    item.layer = layer_;
    items_.push_back(std::move(item));
}

void Gui::label(const GuiRect& r, std::string_view text, glm::vec4 color, int alignment) {
    // The plain overload appends the item, so back() is this very label.
    label(r, text);
    items_.back().color = color;
    items_.back().alignment = alignment;
}

void Gui::blockPresses(const GuiRect& r, std::string_view name) {
    GuiItem item;
    item.kind = GuiItemKind::Blocker;
    item.rect = r;
    item.label = std::string(name);
    item.layer = layer_;
    items_.push_back(std::move(item));
}

void Gui::box(const GuiRect& r, glm::vec4 color, float rounding, float thickness) {
    GuiItem item;
    item.kind = GuiItemKind::Box;
    item.rect = r;
    item.color = color;
    item.rounding = rounding;
    item.thickness = thickness;
    item.layer = layer_;
    items_.push_back(std::move(item));
}

void Gui::circle(glm::vec2 centre, float radius, glm::vec4 color, float thickness) {
    GuiItem item;
    item.kind = GuiItemKind::Circle;
    // The bounding square: centre (100, 100) with radius 20 gives origin (80, 80) and size 40 x
    // 40.
    item.rect = {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius};
    item.color = color;
    item.thickness = thickness;
    item.layer = layer_;
    items_.push_back(std::move(item));
}

void Gui::polygon(std::vector<glm::vec2> points, glm::vec4 color, float thickness) {
    GuiItem item;
    item.kind = GuiItemKind::Polygon;
    // The bounds are measured here, before the move below takes the corners out of `points`; with
    // no corners the rectangle stays at its default.
    if (!points.empty()) {
        glm::vec2 lo = points[0], hi = points[0];
        for (glm::vec2 p : points) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        item.rect = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    item.points = std::move(points);
    item.color = color;
    item.thickness = thickness;
    item.layer = layer_;
    items_.push_back(std::move(item));
}

void Gui::image(const GuiRect& r, std::string_view texture, glm::vec4 tint, float rounding,
                glm::vec4 uv) {
    GuiItem item;
    item.kind = GuiItemKind::Image;
    item.rect = r;
    item.texture = std::string(texture);
    item.color = tint;
    item.rounding = rounding;
    item.uv = uv;
    item.layer = layer_;
    items_.push_back(std::move(item));
}

// The result points into items_, so it is good only until the next item is added or reset is
// called.
const GuiItem* Gui::buttonAt(glm::vec2 point) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if ((it->kind == GuiItemKind::Button || it->kind == GuiItemKind::Blocker) &&
            it->rect.contains(point)) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace platform
