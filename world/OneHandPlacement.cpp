/*
 * Registers the settings of a control's one-hand layout under their scene names; the component
 * only holds these values.
 */
#include "world/OneHandPlacement.h"

namespace game {

void OneHandPlacement::describe(platform::TypeInfo<OneHandPlacement>& t) {
    t.field("anchor", &OneHandPlacement::anchor)
        .field("position", &OneHandPlacement::position)
        .field("size", &OneHandPlacement::size)
        .field("shown", &OneHandPlacement::shown)
        .field("latching", &OneHandPlacement::latching);
}

}  // namespace game
