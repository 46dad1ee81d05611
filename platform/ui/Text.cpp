/*
 * Registers the text component's fields by name: its string, font size, colour, alignment and
 * raycast flag.
 */
#include "platform/ui/Text.h"

namespace platform {

void Text::describe(TypeInfo<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("raycastTarget", &Text::raycastTarget);
}

}  // namespace platform
