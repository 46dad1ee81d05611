#include "platform/ui/Gui.h"

namespace platform {

void Gui::reset(const GuiFrameInput& input) {
    input_ = input;
    items_.clear();
    releaseTaken_ = false;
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
    if (!releaseTaken_ && input_.releaseStart && input_.releaseAt &&
        r.contains(*input_.releaseStart) && r.contains(*input_.releaseAt)) {
        clicked = true;
        releaseTaken_ = true;
    }
    items_.push_back(std::move(item));
    return clicked;
}

void Gui::label(const GuiRect& r, std::string_view text) {
    GuiItem item;
    item.kind = GuiItemKind::Label;
    item.rect = r;
    item.label = std::string(text);
    items_.push_back(std::move(item));
}

void Gui::box(const GuiRect& r, glm::vec4 color) {
    GuiItem item;
    item.kind = GuiItemKind::Box;
    item.rect = r;
    item.color = color;
    items_.push_back(std::move(item));
}

const GuiItem* Gui::buttonAt(glm::vec2 point) const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->kind == GuiItemKind::Button && it->rect.contains(point)) {
            return &*it;
        }
    }
    return nullptr;
}

}  // namespace platform
