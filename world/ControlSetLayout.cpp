/*
 * Records the scene's placements, font sizes, joystick radii and latching flags once, then works
 * out each layout from those records, so repeated changes do not build up. awake must capture
 * before its first apply, because apply overwrites the very fields that capture reads. After that,
 * update polls the settings' revision number and applies again when it differs. The list of hidden
 * controls carries over from one apply to the next.
 */
#include "world/ControlSetLayout.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/packages/ScreenJoystick.h"
#include "platform/ui/PressBinding.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/Text.h"
#include "world/OneHandPlacement.h"

namespace game {

void ControlSetLayout::describe(platform::TypeInfo<ControlSetLayout>&) {}

void ControlSetLayout::awake() {
    capture(object());
    // Noting the revision now keeps the first update from repeating the layout done here.
    revision_ = GameSettings::revision();
    apply(GameSettings::controlLayout(), GameSettings::uiScale());
}

void ControlSetLayout::capture(platform::SceneObject& o) {
    auto* oneHand = o.getComponent<OneHandPlacement>();
    if (auto* p = o.getComponent<platform::RectPlacement>()) {
        // The OneHandPlacement may be null; such a control keeps its scene placement in both
        // layouts.
        placed_.push_back({platform::Ref<platform::RectPlacement>(p),
                           platform::Ref<OneHandPlacement>(oneHand), p->anchorMin, p->anchorMax,
                           p->position, p->size});
    }
    if (auto* t = o.getComponent<platform::Text>()) {
        lettered_.push_back({platform::Ref<platform::Text>(t), t->fontSize});
    }
    for (auto* j : o.getComponents<platform::ScreenJoystick>()) {
        sticks_.push_back({platform::Ref<platform::ScreenJoystick>(j), j->radius});
    }
    if (auto* press = o.getComponent<platform::PressBinding>()) {
        held_.push_back({platform::Ref<platform::PressBinding>(press),
                         platform::Ref<OneHandPlacement>(oneHand), press->latching});
    }
    for (const auto& child : o.children()) {
        capture(*child);
    }
}

void ControlSetLayout::update() {
    if (revision_ == GameSettings::revision()) {
        return;
    }
    revision_ = GameSettings::revision();
    apply(GameSettings::controlLayout(), GameSettings::uiScale());
}

void ControlSetLayout::apply(ControlLayout layout, float scale) {
    layout_ = layout;
    scale_ = scale;
    const bool oneHand = layout == ControlLayout::OneHand;
    for (const Placed& p : placed_) {
        platform::RectPlacement* rect = p.placement.get();
        if (rect == nullptr) {
            continue;
        }
        // In the two-hand layout the spot is null for each control, which selects the scene's
        // values and makes the control wanted again.
        const OneHandPlacement* spot = oneHand ? p.oneHand.get() : nullptr;
        if (spot != nullptr) {
            rect->anchorMin = rect->anchorMax = spot->anchor;
            rect->position = spot->position * scale;
            // A one-hand size of zero in both directions means the scene's size. A 100 by 80
            // control at scale 1.5 then becomes 150 by 120.
            rect->size = (spot->size == glm::vec2(0) ? p.size : spot->size) * scale;
        } else {
            rect->anchorMin = p.anchorMin;
            rect->anchorMax = p.anchorMax;
            rect->position = p.position * scale;
            rect->size = p.size * scale;
        }
        platform::SceneObject& control = rect->object();
        const bool wanted = spot == nullptr || spot->shown;
        platform::Ref<platform::SceneObject> ref(control);
        auto hid = std::find(hidden_.begin(), hidden_.end(), ref);
        // A control that is already inactive is not recorded, so a later return to two hands
        // leaves it hidden. Only those listed in hidden_ are shown again.
        if (!wanted && control.activeSelf()) {
            control.setActive(false);
            hidden_.push_back(ref);
        } else if (wanted && hid != hidden_.end()) {
            hidden_.erase(hid);
            control.setActive(true);
        }
    }
    for (const Lettered& l : lettered_) {
        if (platform::Text* t = l.text.get()) {
            // A font of 20 becomes 30 at scale 1.5 and 20 again at scale 1, since the recorded
            // size is the one multiplied.
            t->fontSize = l.fontSize * scale;
        }
    }
    for (const Stick& s : sticks_) {
        if (platform::ScreenJoystick* j = s.joystick.get()) {
            j->radius = s.radius * scale;
        }
    }
    for (const Held& h : held_) {
        platform::PressBinding* press = h.press.get();
        if (press == nullptr) {
            continue;
        }
        const OneHandPlacement* spot = h.oneHand.get();
        // Without a one-hand spot, the control keeps its scene latching in either layout.
        const bool latch = oneHand && spot != nullptr ? spot->latching : h.latching;
        // Release happens only when the mode really changes, so a mere change of interface size
        // does not let go of a control the player is holding.
        if (press->latching != latch) {
            press->Release();  // a latched pedal must not stay down as a plain one, nor a held
                               // one be left to a latch
            press->latching = latch;
        }
    }
}

}  // namespace game
