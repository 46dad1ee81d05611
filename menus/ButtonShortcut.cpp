/*
 * Turns key presses into clicks on the button of the same object. awake reports names that are not
 * keys, and update polls the rest each frame, then checks the button's state and finally its
 * visibility before clicking. The visibility test goes through the UI raycaster, so drawing order
 * decides between overlapping buttons that share a key.
 */
#include "menus/ButtonShortcut.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/UiRaycaster.h"

namespace game {

void ButtonShortcut::describe(platform::TypeInfo<ButtonShortcut>& t) {
    t.field("keys", &ButtonShortcut::keys);
}

void ButtonShortcut::awake() {
    for (const std::string& k : keys) {
        if (!platform::keyFromName(k)) {
            platform::Log::error("UI: \"" + object().path() + "\": ButtonShortcut key \"" + k +
                                 "\" is not a key name; it is left out");
        }
    }
}

void ButtonShortcut::update() {
    platform::Input& input = engine().input();
    bool pressed = false;
    for (const std::string& k : keys) {
        // The name list is left as loaded, so unknown names are skipped here again.
        if (std::optional<platform::Key> key = platform::keyFromName(k)) {
            // The keys are merged into one flag, so two of them going down in the same frame give
            // one click.
            pressed = pressed || input.getKeyDown(*key);
        }
    }
    if (!pressed) {
        return;
    }
    auto* button = getComponent<platform::Button>();
    if (button == nullptr) {
        // This point is reached on a key press, and the flag keeps later presses from repeating
        // the error.
        if (!warned_) {
            warned_ = true;
            platform::Log::error("UI: \"" + object().path() +
                                 "\": ButtonShortcut is on an object without a Button");
        }
        return;
    }
    if (button->enabled() && button->interactable && reachable()) {
        button->click();
    }
}

bool ButtonShortcut::reachable() const {
    const platform::UiRect r = platform::RectPlacement::rectOf(object());
    const platform::UiHit hit = platform::UiRaycaster::raycast(engine().world(), r.center());
    return hit.button == getComponent<platform::Button>();
}

}  // namespace game
