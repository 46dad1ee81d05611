/*
 * Shows a note and counts its time down in update, hiding the panel when the time runs out.
 */
#include "menus/MenuToast.h"

#include "menus/MenuSupport.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace game {

void MenuToast::describe(platform::TypeInfo<MenuToast>& t) {
    t.field("panel", &MenuToast::panel)
        .field("message", &MenuToast::message)
        .field("seconds", &MenuToast::seconds)
        .operation("Show", &MenuToast::Show);
}

void MenuToast::Show(const std::string& text) {
    menu_support::setText(message, text);
    menu_support::show(panel, true);
    left_ = seconds;
}

// The early return leaves the panel alone while no note is running. With 2.2 seconds set, the
// frame that brings `left_` to zero or below hides it once.
void MenuToast::update() {
    if (left_ <= 0) {
        return;
    }
    left_ -= engine().time().unscaledDeltaTime();
    if (left_ <= 0) {
        menu_support::show(panel, false);
    }
}

}  // namespace game
