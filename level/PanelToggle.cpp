/*
 * Switches the object this component sits on active or inactive, through three operations
 * reachable by name; Toggle flips the object's own flag, whatever its parents' state.
 */
#include "level/PanelToggle.h"

#include "platform/core/SceneObject.h"

namespace game {

void PanelToggle::describe(platform::TypeInfo<PanelToggle>& t) {
    t.operation("Show", &PanelToggle::Show)
        .operation("Hide", &PanelToggle::Hide)
        .operation("Toggle", &PanelToggle::Toggle);
}

void PanelToggle::Show() {
    object().setActive(true);
}

void PanelToggle::Hide() {
    object().setActive(false);
}

void PanelToggle::Toggle() {
    object().setActive(!object().activeSelf());
}

}  // namespace game
