/*
 * Turns touches, the mouse and keys into button clicks and held press controls, and runs the
 * immediate-mode pass. beginFrame follows one clicking press at a time in press_, then updates the
 * press controls, then the keys. gui must come after it in the frame, because it reads the press,
 * hover and release points left there; the items it builds are hit-tested ahead of the canvas
 * until the next pass, unless guiStale_ is set. Scripted taps and touches are checked for
 * reachability by path and then queued as ordinary input, so they take the same route as real
 * fingers.
 */
#include "platform/ui/UiModule.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlKeys.h"
#include "platform/ui/PressBinding.h"
#include "platform/ui/RectPlacement.h"

namespace platform {
namespace {

std::string shownPoint(glm::vec2 p) {
    auto number = [](float v) {
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // float, so 960 shows as 960 with no trailing zeros.
        return std::string(buf, res.ptr);
    };
    return "(" + number(p.x) + ", " + number(p.y) + ")";
}

std::string inactiveReason(const SceneObject& o) {
    const SceneObject* off = &o;
    // Expects an inactive object: climbs from it to the nearest one that is itself switched off.
    // If a panel is off and its child is on, asking about the child names the panel.
    while (off->activeSelf() && off->parent() != nullptr) {
        off = off->parent();
    }
    return off == &o ? "it is inactive"
                     : "it is inactive (\"" + off->path() + "\" is switched off)";
}

}  // namespace

CanvasScaler UiModule::scaler() const {
    return CanvasScaler(Engine::current().input().screenSize());
}

UiHit UiModule::hitTest(glm::vec2 canvasPoint) const {
    return UiRaycaster::raycast(Engine::current().world(), canvasPoint);
}

std::vector<UiModule::Contact> UiModule::contacts(Engine& engine) const {
    const Input& input = engine.input();
    std::vector<Contact> out;
    for (const Touch& t : input.touches()) {
        out.push_back({t.id, t.position, t.phase == TouchPhase::Began, t.phase == TouchPhase::Ended,
                       t.phase == TouchPhase::Canceled});
    }
    // The mouse is a contact only while pressed or on the frame it lifts. That last frame has to
    // be listed, or the lift would look like a vanished contact and the click would be lost.
    if (input.pointerDown() || input.pointerHeld() || input.pointerUp()) {
        out.push_back(
            {kPointerId, input.pointerPosition(), input.pointerDown(), input.pointerUp(), false});
    }
    return out;
}

void UiModule::beginFrame(Engine& engine) {
    // Release points last for one frame; left in place, they would be handed to the next
    // immediate-mode pass as a second release.
    releaseStart_.reset();
    releaseAt_.reset();
    const std::vector<Contact> list = contacts(engine);
    if (press_) {
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const Contact& c) { return c.id == press_->id; });
        if (it == list.end() || it->canceled) {
            // The finger vanished (input was reset) or the system took it back: no click.
            press_.reset();
        } else {
            // Updated before the lift is handled, since release clears press_.
            press_->at = it->position;
            if (it->ended) {
                release(engine, *it);
            }
        }
    }
    // Tested again rather than joined with an else: a press that ended above frees the slot, so
    // another finger that lands in this same frame can take it.
    if (!press_) {
        // A thumb landing on a pedal in the same frame must not cost the other finger its button.
        for (const Contact& c : list) {
            // Only a contact that begins now is tried, so a finger that went down elsewhere and
            // slides onto a button does not press it.
            if (c.began && !c.ended && !c.canceled && begin(engine, c)) {
                break;
            }
        }
    }

    Button* pressedNow = nullptr;
    if (press_ && press_->owner == Owner::Canvas) {
        Button* b = press_->button.get();
        UiHit hit = UiRaycaster::raycast(engine.world(), scaler().screenToCanvas(press_->at));
        // The pressed look follows the finger: sliding off the button removes it and sliding back
        // restores it, while press_ keeps the button throughout.
        if (b != nullptr && hit.button == b && hit.pressable()) {
            pressedNow = b;
        }
    }
    showPressed(pressedNow);

    // Runs once press_ is settled, because the finger that owns the button press must not take
    // hold of a control as well.
    holdControls(engine, list);
    // Keys after fingers. What a key reaches is settled for every key before any button
    // clicks, so a click that opens or closes a panel does not hand the same key press on to
    // what the panel covered or uncovered; that waits for the next press.
    const std::vector<Ref<ControlKeys>> keyed = keyControls_;
    std::vector<Ref<Button>> clicked;
    for (const Ref<ControlKeys>& ref : keyed) {
        if (ControlKeys* k = ref.get(); k != nullptr && k->isActiveAndEnabled()) {
            if (Button* b = k->step(*this, engine.input())) {
                clicked.emplace_back(b);
            }
        }
    }
    for (const Ref<Button>& ref : clicked) {
        // Checked again for each button, since an earlier click in this loop may have destroyed,
        // disabled or hidden it.
        if (Button* b = ref.get(); b != nullptr && b->isActiveAndEnabled() && b->interactable) {
            keyClick(*b);
        }
    }

    const Input& input = engine.input();
    // Until the pointer has moved or been pressed its position means nothing, so no hover is
    // reported and nothing lights up under a resting default.
    if (input.pointerPosition() != lastPointer_ || input.pointerHeld() || input.pointerUp()) {
        pointerSeen_ = true;
    }
    lastPointer_ = input.pointerPosition();
    // A press in progress decides the hover point, so with touch the hover follows the finger
    // instead of the mouse.
    if (press_) {
        hover_ = press_->at;
    } else if (pointerSeen_) {
        hover_ = input.pointerPosition();
    } else {
        hover_.reset();
    }
}

bool UiModule::begin(Engine& engine, const Contact& contact) {
    CanvasScaler s = scaler();
    // The immediate-mode items come from the last pass and lie above the canvas. buttonAt can also
    // return a blocker, and taking the press for it keeps the canvas button underneath from
    // reacting.
    if (!guiStale_ && gui_.buttonAt(s.screenToGui(contact.position)) != nullptr) {
        press_ = Press{contact.id, Owner::Gui, contact.position, contact.position, {}};
        return true;
    }
    UiHit hit = UiRaycaster::raycast(engine.world(), s.screenToCanvas(contact.position));
    if (hit.pressable()) {
        press_ = Press{contact.id, Owner::Canvas, contact.position, contact.position,
                       Ref<Button>(hit.button)};
        return true;
    }
    return false;
}

// Works in three steps: lifts first, then new presses, then whileHeld. A control pressed in this
// frame therefore gets its first whileHeld now, and one released in this frame gets none.
void UiModule::holdControls(Engine& engine, const std::vector<Contact>& list) {
    std::erase_if(pressControls_, [](const Ref<PressBinding>& p) { return !p; });
    if (pressControls_.empty()) {
        return;
    }
    // What a binding does may switch controls off and on: walk a copy, looking each one up.
    const std::vector<Ref<PressBinding>> controls = pressControls_;
    for (const Ref<PressBinding>& ref : controls) {
        PressBinding* p = ref.get();
        if (p == nullptr) {
            continue;
        }
        // Checked each frame because interactable is a plain field: clearing it triggers nothing
        // by itself, so a held control is brought up here.
        if (!p->interactable) {
            p->Release();
            continue;
        }
        // A copy, because release erases from holders_ while this loop is walking it.
        const std::vector<PressHolder> holders = p->holders_;
        for (const PressHolder& h : holders) {
            // A key has no contact in the list and would be taken for a lifted finger.
            if (h.kind != PressHolder::Kind::Finger) {
                continue;
            }
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const Contact& c) { return c.id == h.id; });
            // A contact missing from the list counts as lifted, so an input reset cannot leave a
            // control stuck down.
            if (it == list.end() || it->ended || it->canceled) {
                p->release(h);
            }
        }
    }
    const CanvasScaler s = scaler();
    for (const Contact& c : list) {
        if (!c.began || c.ended || c.canceled || (press_ && press_->id == c.id)) {
            continue;
        }
        if (!guiStale_ && gui_.buttonAt(s.screenToGui(c.position)) != nullptr) {
            continue;  // immediate-mode buttons and blockers lie over every canvas
        }
        UiHit hit = UiRaycaster::raycast(engine.world(), s.screenToCanvas(c.position));
        if (hit.holdable()) {
            hit.press->press({PressHolder::Kind::Finger, c.id});
        }
    }
    // Walks the copy made above, so a control enabled by a binding during this call gets its first
    // whileHeld next frame.
    for (const Ref<PressBinding>& ref : controls) {
        if (PressBinding* p = ref.get(); p != nullptr && p->isActiveAndEnabled()) {
            p->held();
        }
    }
}

void UiModule::addPressControl(PressBinding& control) {
    Ref<PressBinding> ref(control);
    // A control listed twice would run its whileHeld twice a frame.
    if (std::find(pressControls_.begin(), pressControls_.end(), ref) == pressControls_.end()) {
        pressControls_.push_back(ref);
    }
}

void UiModule::removePressControl(PressBinding& control) {
    Ref<PressBinding> ref(control);
    // Entries whose control is already gone are dropped along with the one being removed.
    std::erase_if(pressControls_, [&](const Ref<PressBinding>& p) { return p == ref || !p; });
}

void UiModule::addKeyControl(ControlKeys& keys) {
    Ref<ControlKeys> ref(keys);
    if (std::find(keyControls_.begin(), keyControls_.end(), ref) == keyControls_.end()) {
        keyControls_.push_back(ref);
    }
}

void UiModule::removeKeyControl(ControlKeys& keys) {
    Ref<ControlKeys> ref(keys);
    std::erase_if(keyControls_, [&](const Ref<ControlKeys>& k) { return k == ref || !k; });
}

void UiModule::keyClick(Button& button) {
    Engine& engine = Engine::current();
    // The path is read before the click, which may run code that removes the button or its scene.
    std::string path = button.object().path();
    clicks_.push_back({path, engine.time().frameCount()});
    Log::info("UI: click \"" + path + "\" by key");
    button.click();
}

void UiModule::release(Engine& engine, const Contact& contact) {
    // Copied and cleared before anything else, so code run by the click below finds no press in
    // progress and the finger's slot is free.
    Press p = *press_;
    press_.reset();
    // An immediate-mode press is not clicked here: both ends of it are stored, and gui passes them
    // to the pass that follows.
    if (p.owner == Owner::Gui) {
        releaseStart_ = p.start;
        releaseAt_ = contact.position;
        return;
    }
    Button* b = p.button.get();
    if (b == nullptr) {
        return;
    }
    UiHit hit = UiRaycaster::raycast(engine.world(), scaler().screenToCanvas(contact.position));
    // A click needs the lift to land on the button the press began on. Pressing one button and
    // lifting over another clicks neither.
    if (hit.button != b || !hit.pressable()) {
        return;
    }
    std::string path = b->object().path();
    clicks_.push_back({path, engine.time().frameCount()});
    Log::info("UI: click \"" + path + "\"");
    b->click();
}

void UiModule::showPressed(Button* button) {
    Button* before = shownPressed_.get();
    if (before == button) {
        return;
    }
    // The old button may have been destroyed while it was shown pressed, so its flag is cleared
    // only if it still exists.
    if (before != nullptr) {
        before->pressedVisual_ = false;
    }
    if (button != nullptr) {
        button->pressedVisual_ = true;
    }
    shownPressed_ = button;
}

void UiModule::gui(Engine& engine) {
    CanvasScaler s = scaler();
    GuiFrameInput in;
    in.screenSize = s.screenSize();
    if (hover_) {
        in.hover = s.screenToGui(*hover_);
    }
    if (press_ && press_->owner == Owner::Gui) {
        in.pressStart = s.screenToGui(press_->start);
        in.pressAt = s.screenToGui(press_->at);
    }
    if (releaseStart_ && releaseAt_) {
        in.releaseStart = s.screenToGui(*releaseStart_);
        in.releaseAt = s.screenToGui(*releaseAt_);
    }
    // The pass starts from this frame's input, so it has to be filled in completely before the
    // scene's code adds its items.
    gui_.reset(in);
    guiStale_ = false;
    engine.world().runGui(gui_);
    // Handled after the scene's items so that the plate is added last. A notice posted to an empty
    // board is counted down at once: after a 0.02 second frame it has 5.98 seconds left.
    notices_.post(engine.takeNewNotices());
    notices_.advance(engine.time().unscaledDeltaTime());
    notices_.draw(gui_);
}

// Drops the press without a click, so a finger that is still down cannot act on the next scene.
// The immediate-mode items are marked stale because they describe the scene being unloaded; hit
// tests skip them until gui has run again.
void UiModule::sceneUnloading(Engine&) {
    press_.reset();
    releaseStart_.reset();
    releaseAt_.reset();
    showPressed(nullptr);
    guiStale_ = true;
}

void UiModule::queueTouchTap(Engine& engine, glm::vec2 screenPoint) {
    // Input holds back a second change of the same finger to the next frame, so the lift
    // queued here arrives one frame after the touch.
    engine.input().queueTouch(kHarnessTouchId, TouchPhase::Began, screenPoint);
    engine.input().queueTouch(kHarnessTouchId, TouchPhase::Ended, screenPoint);
}

void UiModule::tap(glm::vec2 canvasPoint) {
    // Input works in screen pixels, hence the conversion. Nothing is checked here: the tap goes to
    // whatever lies at that point.
    queueTouchTap(Engine::current(), scaler().canvasToScreen(canvasPoint));
}

Component* UiModule::controlAt(std::string_view path, std::string& error) const {
    Engine& engine = Engine::current();
    SceneObject* o = engine.world().findPath(path);
    if (o == nullptr || o->destroyRequested()) {
        error = "there is no such object";
        return nullptr;
    }
    if (!o->activeInHierarchy()) {
        error = inactiveReason(*o);
        return nullptr;
    }
    bool disabled = false;
    // The first enabled Button wins, then the first enabled PressBinding. An object with a
    // disabled Button and an enabled PressBinding yields the latter.
    for (Button* b : o->getComponents<Button>()) {
        if (b->enabled()) {
            return b;
        }
        disabled = true;
    }
    for (PressBinding* p : o->getComponents<PressBinding>()) {
        if (p->enabled()) {
            return p;
        }
        disabled = true;
    }
    error = disabled ? "its Button is disabled" : "it has no Button";
    return nullptr;
}

// Returns the reason a press at the control's centre would not reach it, or an empty string when
// it would. The object's own state is checked before its geometry, so the message names the
// nearest cause. Use screen only when the result is empty: early returns leave it unset, and later
// ones set it although the control is covered.
std::string UiModule::unreachable(const SceneObject& o, const Component& control,
                                  glm::vec2& screen) const {
    Engine& engine = Engine::current();
    if (!o.activeInHierarchy()) {
        return inactiveReason(o);
    }
    const auto* button = dynamic_cast<const Button*>(&control);
    const auto* hold = dynamic_cast<const PressBinding*>(&control);
    if (!control.enabled()) {
        return button ? "its Button is disabled" : "its PressBinding is disabled";
    }
    if ((button && !button->interactable) || (hold && !hold->interactable)) {
        return "it is not interactable";
    }
    Canvas* canvas = o.getComponentInParent<Canvas>();
    if (canvas == nullptr) {
        return "it is not under a Canvas";
    }
    if (!canvas->enabled()) {
        return "its Canvas on \"" + canvas->object().path() + "\" is disabled";
    }
    UiRect rect = RectPlacement::rectOf(o);
    glm::vec2 centre = rect.center();
    // Size can go negative with stretched anchors: a span of 100 with size -120 gives an extent of
    // -20.
    if (rect.size().x < 0 || rect.size().y < 0) {
        return "its rectangle is empty";
    }
    if (!CanvasScaler::onCanvas(centre)) {
        return "its centre " + shownPoint(centre) + " is off the canvas";
    }
    CanvasScaler s = scaler();
    screen = s.canvasToScreen(centre);
    // Tested before the canvas, in the same order as real presses, so the answer matches what a
    // finger would meet.
    if (!guiStale_) {
        if (const GuiItem* item = gui_.buttonAt(s.screenToGui(screen))) {
            return "its centre " + shownPoint(centre) + " is covered by " +
                   (item->kind == GuiItemKind::Blocker
                        ? "the " + item->label
                        : "the immediate-mode button \"" + item->label + "\"");
        }
    }
    UiHit hit = UiRaycaster::raycast(engine.world(), centre);
    if (hit.target == nullptr) {
        return "nothing takes presses at its centre " + shownPoint(centre);
    }
    // A hit may carry a button or a press control, and the button is preferred. With neither,
    // owner is null and differs from the control, so the object that was hit is reported as
    // covering it.
    const Component* owner = hit.button != nullptr ? static_cast<const Component*>(hit.button)
                                                   : static_cast<const Component*>(hit.press);
    if (owner != &control) {
        return "its centre " + shownPoint(centre) + " is covered by \"" + hit.target->path() + "\"";
    }
    return {};
}

bool UiModule::reachable(const Component& control) const {
    // The point is required by the call but not used here; only an empty reason matters.
    glm::vec2 screen;
    return unreachable(control.object(), control, screen).empty();
}

bool UiModule::press(std::string_view path, std::string& error) {
    const std::string shown = "cannot press \"" + std::string(path) + "\": ";
    Component* control = controlAt(path, error);
    if (control == nullptr) {
        // controlAt has put the bare reason in error; the prefix adds which path was asked for.
        error = shown + error;
        return false;
    }
    glm::vec2 screen;
    std::string why = unreachable(control->object(), *control, screen);
    if (!why.empty()) {
        error = shown + why;
        return false;
    }
    // True means the tap is queued, not that the click has happened: that comes when beginFrame
    // sees the lift in a later frame.
    queueTouchTap(Engine::current(), screen);
    return true;
}

std::optional<int> UiModule::touchDown(std::string_view path, std::string& error) {
    const std::string shown = "cannot touch \"" + std::string(path) + "\": ";
    Component* control = controlAt(path, error);
    if (control == nullptr) {
        error = shown + error;
        return std::nullopt;
    }
    glm::vec2 screen;
    std::string why = unreachable(control->object(), *control, screen);
    if (!why.empty()) {
        error = shown + why;
        return std::nullopt;
    }
    // Each touch takes the next id, so several can be held at once. The offset wraps after 65280
    // touches, which keeps the ids within a fixed range.
    const int finger = kHarnessHoldId + (nextHold_++ % 0xff00);
    Engine::current().input().queueTouch(finger, TouchPhase::Began, screen);
    // The point is remembered because lift is given only the finger and must end the touch where
    // it began.
    harnessFingers_.emplace_back(finger, screen);
    return finger;
}

void UiModule::lift(int finger) {
    auto it = std::find_if(harnessFingers_.begin(), harnessFingers_.end(),
                           [&](const auto& f) { return f.first == finger; });
    // An unknown finger, or one already lifted, is ignored, so lifting twice queues a single end.
    if (it == harnessFingers_.end()) {
        return;
    }
    Engine::current().input().queueTouch(finger, TouchPhase::Ended, it->second);
    harnessFingers_.erase(it);
}

}  // namespace platform
