/*
 * Computes interface rectangles on demand by walking up the object tree, storing nothing. rectOf
 * and parentRectOf call each other until a Canvas or the root yields the canvas rectangle, and
 * rectIn then places each element inside its parent on the way back.
 */
#include "platform/ui/RectPlacement.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"

namespace platform {

void RectPlacement::describe(TypeInfo<RectPlacement>& t) {
    t.field("anchorMin", &RectPlacement::anchorMin)
        .field("anchorMax", &RectPlacement::anchorMax)
        .field("pivot", &RectPlacement::pivot)
        .field("position", &RectPlacement::position)
        .field("size", &RectPlacement::size);
}

// With a parent from x 0 to 800, anchors 0 and 1, size -20, pivot 0.5 and position 0, the extent
// is 780, the pivot lands at 400 and the result runs from 10 to 790.
UiRect RectPlacement::rectIn(const UiRect& parent) const {
    glm::vec2 parentSize = parent.size();
    glm::vec2 a0 = parent.min + anchorMin * parentSize;
    glm::vec2 a1 = parent.min + anchorMax * parentSize;
    glm::vec2 extent = (a1 - a0) + size;
    glm::vec2 pivotAt = a0 + pivot * (a1 - a0) + position;
    glm::vec2 min = pivotAt - pivot * extent;
    return {min, min + extent};
}

UiRect RectPlacement::rect() const {
    return rectIn(parentRectOf(object()));
}

UiRect RectPlacement::parentRectOf(const SceneObject& object) {
    if (object.getComponent<Canvas>() != nullptr || object.parent() == nullptr) {
        return CanvasScaler::canvasRect();
    }
    return rectOf(*object.parent());
}

UiRect RectPlacement::rectOf(const SceneObject& object) {
    if (object.getComponent<Canvas>() != nullptr) {
        return CanvasScaler::canvasRect();
    }
    if (const auto* placement = object.getComponent<RectPlacement>()) {
        return placement->rectIn(parentRectOf(object));
    }
    return object.parent() ? rectOf(*object.parent()) : CanvasScaler::canvasRect();
}

}  // namespace platform
