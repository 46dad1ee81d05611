/*
 * Turns the skip keys into a click on the linked button, so the skipping itself is left to what
 * that button is bound to.
 */
#include "menus/CutsceneSkip.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"

namespace game {

void CutsceneSkip::describe(platform::TypeInfo<CutsceneSkip>& t) {
    t.field("button", &CutsceneSkip::button);
}

void CutsceneSkip::update() {
    const platform::Input& input = engine().input();
    if (!input.getKeyDown(platform::Key::Enter) && !input.getKeyDown(platform::Key::Space) &&
        !input.getKeyDown(platform::Key::Back)) {
        return;
    }
    platform::Button* b = button.get();
    // activeInHierarchy also covers a hidden parent, so hiding the panel around the button
    // silences the keys.
    if (b != nullptr && b->enabled() && b->interactable && b->object().activeInHierarchy()) {
        b->click();
    }
}

}  // namespace game
