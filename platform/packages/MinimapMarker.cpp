/*
 * Keeps one shared list of enabled minimap markers, which a component joins in onEnable() and
 * leaves in onDisable(). shown() sweeps out dead handles and hands back raw pointers to the
 * markers that are not waiting to be destroyed. removeItem() finds a marker through an object and
 * switches it off.
 */
#include "platform/packages/MinimapMarker.h"

#include <algorithm>

#include "platform/core/World.h"

namespace platform {
namespace {

// Handles, not pointers: an engine torn down in the middle of things leaves empty entries,
// never dangling ones.
std::vector<Ref<MinimapMarker>>& registry() {
    static std::vector<Ref<MinimapMarker>> markers;
    return markers;
}

}  // namespace

void MinimapMarker::describe(TypeInfo<MinimapMarker>& t) {
    t.field("icon", &MinimapMarker::icon)
        .field("color", &MinimapMarker::color)
        .field("size", &MinimapMarker::size)
        .field("pinToEdge", &MinimapMarker::pinToEdge);
}

bool MinimapMarker::removeItem(SceneObject& target, bool destroy) {
    auto* marker = target.getComponentInChildren<MinimapMarker>(true);
    if (marker == nullptr) {
        return false;
    }
    marker->setEnabled(false);
    // A target outside a world only has its marker disabled, and the call still returns true.
    if (destroy && target.world() != nullptr) {
        target.world()->destroy(*marker);
    }
    return true;
}

std::vector<MinimapMarker*> MinimapMarker::shown() {
    auto& markers = registry();
    // Dead handles must go first, because the loop below dereferences what is left without a
    // check.
    std::erase_if(markers, [](const Ref<MinimapMarker>& m) { return m.get() == nullptr; });
    std::vector<MinimapMarker*> out;
    out.reserve(markers.size());
    for (const Ref<MinimapMarker>& m : markers) {
        if (!m->destroyRequested() && !m->object().destroyRequested()) {
            out.push_back(m.get());
        }
    }
    return out;
}

void MinimapMarker::onEnable() {
    registry().push_back(Ref<MinimapMarker>(this));
}

void MinimapMarker::onDisable() {
    auto& markers = registry();
    const Ref<MinimapMarker> self(this);
    std::erase_if(markers, [&](const Ref<MinimapMarker>& m) { return m == self || !m; });
}

}  // namespace platform
