#include "menus/ScaledUi.h"

#include "menus/GameSettings.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/Text.h"

namespace game {

void ScaledUi::describe(platform::TypeInfo<ScaledUi>&) {}

void ScaledUi::awake() {
    capture(object());
}

void ScaledUi::capture(platform::SceneObject& o) {
    if (auto* p = o.getComponent<platform::RectPlacement>()) {
        placed_.push_back({platform::Ref<platform::RectPlacement>(p), p->size, p->position});
    }
    if (auto* t = o.getComponent<platform::Text>()) {
        lettered_.push_back({platform::Ref<platform::Text>(t), t->fontSize});
    }
    for (const auto& child : o.children()) {
        // An element inside that scales on its own is left to itself.
        if (child->getComponent<ScaledUi>() == nullptr) {
            capture(*child);
        }
    }
}

void ScaledUi::update() {
    if (revision_ == GameSettings::revision()) {
        return;
    }
    revision_ = GameSettings::revision();
    apply(GameSettings::uiScale());
}

void ScaledUi::apply(float scale) {
    applied_ = scale;
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        if (platform::RectPlacement* p = placed_[i].placement.get()) {
            // Offsets grow with the sizes, so the whole element grows about its anchor: a
            // corner button keeps its corner, its margin growing in step.
            p->size = placed_[i].size * scale;
            p->position = placed_[i].position * scale;
        }
    }
    for (const Lettered& l : lettered_) {
        if (platform::Text* t = l.text.get()) {
            t->fontSize = l.fontSize * scale;
        }
    }
}

}  // namespace game
