/*
 * Publishes a canvas's stacking order as a named field.
 */
#include "platform/ui/Canvas.h"

namespace platform {

void Canvas::describe(TypeInfo<Canvas>& t) {
    t.field("sortOrder", &Canvas::sortOrder);
}

}  // namespace platform
