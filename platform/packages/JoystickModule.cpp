#include "platform/packages/JoystickModule.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/packages/ScreenJoystick.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/UiModule.h"
#include "platform/ui/UiRaycaster.h"

namespace platform {
namespace {

// The mouse acts as one more finger, apart from every touch id a window hands out.
constexpr int kPointerId = INT_MIN;

struct PressPoint {
    int id;
    glm::vec2 position;  // screen pixels, bottom left
    bool began;
    bool gone;  // lifted or taken back by the system
};

std::vector<PressPoint> contactsOf(const Input& input) {
    std::vector<PressPoint> out;
    for (const Touch& t : input.touches()) {
        out.push_back({t.id, t.position, t.phase == TouchPhase::Began,
                       t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled});
    }
    if (input.pointerDown() || input.pointerHeld() || input.pointerUp()) {
        out.push_back(
            {kPointerId, input.pointerPosition(), input.pointerDown(), input.pointerUp()});
    }
    return out;
}

bool isWithin(const SceneObject* object, const SceneObject& root) {
    for (const SceneObject* o = object; o != nullptr; o = o->parent()) {
        if (o == &root) {
            return true;
        }
    }
    return false;
}

}  // namespace

void JoystickModule::add(ScreenJoystick& joystick) {
    Ref<ScreenJoystick> ref(joystick);
    if (std::find(joysticks_.begin(), joysticks_.end(), ref) == joysticks_.end()) {
        joysticks_.push_back(ref);
    }
}

void JoystickModule::remove(ScreenJoystick& joystick) {
    Ref<ScreenJoystick> ref(joystick);
    std::erase_if(joysticks_, [&](const Ref<ScreenJoystick>& j) { return j == ref || !j; });
}

std::vector<ScreenJoystick*> JoystickModule::joysticks() const {
    std::vector<ScreenJoystick*> out;
    out.reserve(joysticks_.size());
    for (const Ref<ScreenJoystick>& j : joysticks_) {
        if (ScreenJoystick* s = j.get(); s != nullptr && !s->destroyRequested()) {
            out.push_back(s);
        }
    }
    return out;
}

ScreenJoystick* JoystickModule::find(std::string_view name, std::string& error) const {
    const std::vector<ScreenJoystick*> all = joysticks();
    // Names the joystick goes by come first; the object's own name or path only when no
    // joystick goes by that name.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<ScreenJoystick*> found;
        for (ScreenJoystick* j : all) {
            bool match = pass == 0 ? j->answersTo(name)
                                   : j->object().name() == name || j->object().path() == name;
            if (match) {
                found.push_back(j);
            }
        }
        if (found.size() == 1) {
            return found.front();
        }
        if (found.size() > 1) {
            error = "\"" + std::string(name) + "\" names " + std::to_string(found.size()) +
                    " joysticks:";
            for (ScreenJoystick* j : found) {
                error += " \"" + j->object().path() + "\"";
            }
            return nullptr;
        }
    }
    error = "no enabled on-screen joystick goes by \"" + std::string(name) + "\"";
    return nullptr;
}

void JoystickModule::beginFrame(Engine& engine) {
    if (joysticks_.empty()) {
        return;
    }
    const Input& input = engine.input();
    const CanvasScaler scaler(input.screenSize());
    const std::vector<ScreenJoystick*> sticks = joysticks();
    const std::vector<PressPoint> contacts = contactsOf(input);

    // Fingers that hold a joystick drag it; one that lifted lets go.
    for (ScreenJoystick* s : sticks) {
        if (!s->finger_) {
            continue;
        }
        auto it = std::find_if(contacts.begin(), contacts.end(),
                               [&](const PressPoint& c) { return c.id == *s->finger_; });
        if (it == contacts.end() || it->gone) {
            s->finger_.reset();
        } else {
            s->fingerAt_ = scaler.screenToCanvas(it->position);
        }
    }

    // A finger that goes down on a joystick takes it, unless something of the interface is
    // drawn over that spot. Stacking is looked up only when a finger goes down.
    std::optional<std::unordered_map<const SceneObject*, std::size_t>> order;
    for (const PressPoint& c : contacts) {
        if (!c.began || c.gone) {
            continue;
        }
        if (std::any_of(sticks.begin(), sticks.end(),
                        [&](ScreenJoystick* s) { return s->finger_ == c.id; })) {
            continue;  // the mouse's touch and its pointer are the same press
        }
        const glm::vec2 point = scaler.screenToCanvas(c.position);
        if (!CanvasScaler::onCanvas(point)) {
            continue;
        }
        if (const UiModule* ui = engine.module<UiModule>();
            ui != nullptr && ui->lastGui().buttonAt(scaler.screenToGui(c.position)) != nullptr) {
            continue;  // immediate-mode buttons lie over every canvas
        }
        if (!order) {
            order.emplace();
            std::size_t n = 0;
            for (Canvas* canvas : UiRaycaster::canvasesInDrawOrder(engine.world())) {
                for (SceneObject* o : UiRaycaster::drawList(*canvas)) {
                    (*order)[o] = n++;
                }
            }
        }
        ScreenJoystick* best = nullptr;
        std::size_t bestOrder = 0;
        for (ScreenJoystick* s : sticks) {
            auto at = order->find(&s->object());
            if (s->finger_ || at == order->end() ||
                !RectPlacement::rectOf(s->object()).contains(point)) {
                continue;
            }
            if (best == nullptr || at->second > bestOrder) {
                best = s;
                bestOrder = at->second;
            }
        }
        if (best == nullptr) {
            continue;
        }
        const UiHit hit = UiRaycaster::raycast(engine.world(), point);
        if (hit.target != nullptr && !isWithin(hit.target, best->object())) {
            auto at = order->find(hit.target);
            if (at != order->end() && at->second > bestOrder) {
                continue;  // a panel or a button over the joystick takes the press
            }
        }
        best->finger_ = c.id;
        best->fingerAt_ = point;
        best->origin_ = point;
    }

    const float dt = engine.time().unscaledDeltaTime();
    for (ScreenJoystick* s : sticks) {
        s->step(input, dt);
    }

    // Reports last, once every joystick has its value, so a listener reading another joystick
    // sees this frame's. A listener may switch joysticks off: each is looked up again.
    std::vector<Ref<ScreenJoystick>> reporting;
    reporting.reserve(sticks.size());
    for (ScreenJoystick* s : sticks) {
        reporting.emplace_back(s);
    }
    for (const Ref<ScreenJoystick>& ref : reporting) {
        ScreenJoystick* s = ref.get();
        if (s == nullptr || !s->isActiveAndEnabled()) {
            continue;
        }
        if (s->engaged()) {
            s->wasEngaged_ = true;
            s->moved();
        } else if (s->wasEngaged_) {
            s->wasEngaged_ = false;
            s->moveEnded();
        }
    }
}

}  // namespace platform
