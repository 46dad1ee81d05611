/*
 * Works out which object and control a canvas point lands on by rebuilding the draw order for each
 * query and walking it from the top down. canvasesInDrawOrder() sorts the canvases, drawList()
 * flattens one of them, and raycast() goes through both backwards, so the first rectangle holding
 * the point is the one drawn last. The control is then looked for upwards from that object. The
 * pointers handed out own nothing.
 */
#include "platform/ui/UiRaycaster.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/PressBinding.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/Text.h"

namespace platform {
namespace {

void collect(SceneObject& object, bool isRoot, std::vector<SceneObject*>& out) {
    if (!object.activeInHierarchy() || object.destroyRequested()) {
        return;
    }
    // The canvas being listed carries a Canvas itself, so without isRoot its own list would come
    // out empty.
    if (!isRoot && object.getComponent<Canvas>() != nullptr) {
        return;  // a nested canvas stacks on its own
    }
    out.push_back(&object);
    for (const auto& child : object.children()) {
        collect(*child, false, out);
    }
}

// The nearest enabled control (a button, or else a press control) from the hit object up to
// its canvas.
void owningControl(SceneObject& target, const SceneObject& canvasRoot, UiHit& hit) {
    // A button wins over a press control on the same object, but a nearer press control wins over
    // a button further up. Disabled controls are stepped over.
    for (SceneObject* o = &target; o != nullptr; o = o->parent()) {
        for (Button* b : o->getComponents<Button>()) {
            if (b->enabled()) {
                hit.button = b;
                return;
            }
        }
        for (PressBinding* p : o->getComponents<PressBinding>()) {
            if (p->enabled()) {
                hit.press = p;
                return;
            }
        }
        if (o == &canvasRoot) {
            break;
        }
    }
}

}  // namespace

bool UiHit::pressable() const {
    return button != nullptr && button->interactable;
}

bool UiHit::holdable() const {
    return press != nullptr && press->interactable;
}

std::vector<Canvas*> UiRaycaster::canvasesInDrawOrder(const World& world) {
    std::vector<Canvas*> out;
    for (Canvas* c : world.findObjectsOfType<Canvas>()) {
        if (c->enabled()) {
            out.push_back(c);
        }
    }
    // Stable, so canvases of equal sortOrder keep the order the world lists them in, and callers
    // sharing this list agree on which is on top.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

std::vector<SceneObject*> UiRaycaster::drawList(const Canvas& canvas) {
    std::vector<SceneObject*> out;
    collect(canvas.object(), true, out);
    return out;
}

bool UiRaycaster::isRaycastTarget(const SceneObject& object) {
    for (const auto& c : object.components()) {
        // A disabled component catches nothing, yet another enabled one on the same object still
        // can.
        if (!c->enabled() || c->destroyRequested()) {
            continue;
        }
        Component* raw = c.get();
        if (auto* image = dynamic_cast<Image*>(raw); image && image->raycastTarget) {
            return true;
        }
        if (auto* text = dynamic_cast<Text*>(raw); text && text->raycastTarget) {
            return true;
        }
        if (dynamic_cast<Button*>(raw) != nullptr || dynamic_cast<PressBinding*>(raw) != nullptr) {
            return true;
        }
    }
    return false;
}

UiHit UiRaycaster::raycast(const World& world, glm::vec2 canvasPoint) {
    UiHit hit;
    if (!CanvasScaler::onCanvas(canvasPoint)) {
        return hit;
    }
    std::vector<Canvas*> canvases = canvasesInDrawOrder(world);
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        std::vector<SceneObject*> list = drawList(**c);
        for (auto o = list.rbegin(); o != list.rend(); ++o) {
            if (isRaycastTarget(**o) && RectPlacement::rectOf(**o).contains(canvasPoint)) {
                hit.target = *o;
                hit.canvas = *c;
                // The search ends at the first target even if it has no control: a plain image
                // over a button leaves both control pointers null and hides the button.
                owningControl(**o, (*c)->object(), hit);
                return hit;
            }
        }
    }
    return hit;
}

}  // namespace platform
