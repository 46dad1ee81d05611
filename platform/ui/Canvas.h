#pragma once

#include "platform/core/Component.h"

namespace platform {

/// Marks the root of an interface tree. Everything below it is laid out on the 1920 x 1080
/// virtual canvas, drawn in hierarchy order and hit in the reverse order. A canvas nested
/// inside another is a tree of its own with its own sort order.
class Canvas : public Component {
public:
    /// Canvases with a higher sort order are drawn over (and hit before) lower ones; equal
    /// orders stack in the order the canvases appear in the world.
    int sortOrder = 0;

    static void describe(TypeInfo<Canvas>& t);
};

}  // namespace platform
