/*
 * Runs a button's bindings on a click and logs those that fail.
 */
#include "platform/ui/Button.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {

void Button::describe(TypeInfo<Button>& t) {
    t.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

void Button::click() {
    const std::vector<ButtonBinding> bindings = onClick;
    // Taken before any binding runs: the loop then uses only locals, even if a binding destroys
    // this button.
    const std::string path = object().path();
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        std::string error;
        if (!bindings[i].call(error)) {
            Log::error("UI: button \"" + path + "\" onClick item " + std::to_string(i) + " (" +
                       bindings[i].component + "." + bindings[i].operation + ") skipped: " + error);
        }
    }
}

}  // namespace platform
