#include "platform/packages/MinimapMarker.h"

#include "platform/core/World.h"

namespace platform {

void MinimapMarker::describe(TypeInfo<MinimapMarker>& t) {
    t.field("icon", &MinimapMarker::icon)
        .field("color", &MinimapMarker::color)
        .field("size", &MinimapMarker::size);
}

bool MinimapMarker::removeItem(SceneObject& target, bool destroy) {
    auto* marker = target.getComponentInChildren<MinimapMarker>(true);
    if (marker == nullptr) {
        return false;
    }
    marker->setEnabled(false);
    if (destroy && target.world() != nullptr) {
        target.world()->destroy(*marker);
    }
    return true;
}

}  // namespace platform
