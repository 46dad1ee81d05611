#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/ui/UiRect.h"

namespace platform {

/// Where an interface element sits inside its parent's rectangle, in canvas pixels.
///
/// The anchors pick two points of the parent rectangle (0..1 on each axis). On an axis where
/// they coincide the element is `size` wide; where they differ, the element spans the distance
/// between them plus `size` (a negative size shrinks it inside the span). `position` moves the
/// pivot away from the anchors' reference point, which itself sits between the two anchors at
/// the pivot's fraction. The node's own transform plays no part in the layout.
class RectPlacement : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 position{0, 0};
    glm::vec2 size{100, 100};

    /// This element's rectangle on the canvas, computed from its ancestors on every call.
    UiRect rect() const;
    /// The rectangle this placement gives inside `parent`.
    UiRect rectIn(const UiRect& parent) const;

    /// The rectangle of any object in an interface tree: its own placement, or its parent's
    /// rectangle when it has none. A Canvas object and anything outside a canvas covers the whole
    /// canvas.
    static UiRect rectOf(const SceneObject& object);
    /// The rectangle `object`'s placement is measured in.
    static UiRect parentRectOf(const SceneObject& object);

    static void describe(TypeInfo<RectPlacement>& t);
};

}  // namespace platform
