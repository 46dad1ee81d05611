#include "platform/ui/UiModule.h"

#include <algorithm>
#include <charconv>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectPlacement.h"

namespace platform {
namespace {

std::string shownPoint(glm::vec2 p) {
    auto number = [](float v) {
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, res.ptr);
    };
    return "(" + number(p.x) + ", " + number(p.y) + ")";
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
    if (input.pointerDown() || input.pointerHeld() || input.pointerUp()) {
        out.push_back(
            {kPointerId, input.pointerPosition(), input.pointerDown(), input.pointerUp(), false});
    }
    return out;
}

void UiModule::beginFrame(Engine& engine) {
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
            press_->at = it->position;
            if (it->ended) {
                release(engine, *it);
            }
        }
    }
    if (!press_) {
        auto first = std::find_if(list.begin(), list.end(), [](const Contact& c) {
            return c.began && !c.ended && !c.canceled;
        });
        if (first != list.end()) {
            begin(engine, *first);
        }
    }

    Button* pressedNow = nullptr;
    if (press_ && press_->owner == Owner::Canvas) {
        Button* b = press_->button.get();
        UiHit hit = UiRaycaster::raycast(engine.world(), scaler().screenToCanvas(press_->at));
        if (b != nullptr && hit.button == b && hit.pressable()) {
            pressedNow = b;
        }
    }
    showPressed(pressedNow);

    const Input& input = engine.input();
    if (input.pointerPosition() != lastPointer_ || input.pointerHeld() || input.pointerUp()) {
        pointerSeen_ = true;
    }
    lastPointer_ = input.pointerPosition();
    if (press_) {
        hover_ = press_->at;
    } else if (pointerSeen_) {
        hover_ = input.pointerPosition();
    } else {
        hover_.reset();
    }
}

void UiModule::begin(Engine& engine, const Contact& contact) {
    CanvasScaler s = scaler();
    if (!guiStale_ && gui_.buttonAt(s.screenToGui(contact.position)) != nullptr) {
        press_ = Press{contact.id, Owner::Gui, contact.position, contact.position, {}};
        return;
    }
    UiHit hit = UiRaycaster::raycast(engine.world(), s.screenToCanvas(contact.position));
    if (hit.pressable()) {
        press_ = Press{contact.id, Owner::Canvas, contact.position, contact.position,
                       Ref<Button>(hit.button)};
    }
}

void UiModule::release(Engine& engine, const Contact& contact) {
    Press p = *press_;
    press_.reset();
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
    gui_.reset(in);
    guiStale_ = false;
    engine.world().runGui(gui_);
    notices_.post(engine.takeNewNotices());
    notices_.advance(engine.time().unscaledDeltaTime());
    notices_.draw(gui_);
}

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
    queueTouchTap(Engine::current(), scaler().canvasToScreen(canvasPoint));
}

bool UiModule::press(std::string_view path, std::string& error) {
    Engine& engine = Engine::current();
    const std::string shown = "cannot press \"" + std::string(path) + "\": ";
    SceneObject* o = engine.world().findPath(path);
    if (o == nullptr || o->destroyRequested()) {
        error = shown + "there is no such object";
        return false;
    }
    if (!o->activeInHierarchy()) {
        const SceneObject* off = o;
        while (off->activeSelf()) {
            off = off->parent();
        }
        error = shown + (off == o ? "it is inactive"
                                  : "it is inactive (\"" + off->path() + "\" is switched off)");
        return false;
    }
    Button* button = nullptr;
    bool disabledButton = false;
    for (Button* b : o->getComponents<Button>()) {
        if (b->enabled()) {
            button = b;
            break;
        }
        disabledButton = true;
    }
    if (button == nullptr) {
        error = shown + (disabledButton ? "its Button is disabled" : "it has no Button");
        return false;
    }
    if (!button->interactable) {
        error = shown + "it is not interactable";
        return false;
    }
    Canvas* canvas = o->getComponentInParent<Canvas>();
    if (canvas == nullptr) {
        error = shown + "it is not under a Canvas";
        return false;
    }
    if (!canvas->enabled()) {
        error = shown + "its Canvas on \"" + canvas->object().path() + "\" is disabled";
        return false;
    }
    UiRect rect = RectPlacement::rectOf(*o);
    glm::vec2 centre = rect.center();
    if (rect.size().x < 0 || rect.size().y < 0) {
        error = shown + "its rectangle is empty";
        return false;
    }
    if (!CanvasScaler::onCanvas(centre)) {
        error = shown + "its centre " + shownPoint(centre) + " is off the canvas";
        return false;
    }
    CanvasScaler s = scaler();
    glm::vec2 screen = s.canvasToScreen(centre);
    if (!guiStale_) {
        if (const GuiItem* item = gui_.buttonAt(s.screenToGui(screen))) {
            error = shown + "its centre " + shownPoint(centre) + " is covered by " +
                    (item->kind == GuiItemKind::Blocker
                         ? "the " + item->label
                         : "the immediate-mode button \"" + item->label + "\"");
            return false;
        }
    }
    UiHit hit = UiRaycaster::raycast(engine.world(), centre);
    if (hit.target == nullptr) {
        error = shown + "nothing takes presses at its centre " + shownPoint(centre);
        return false;
    }
    if (hit.button != button) {
        error = shown + "its centre " + shownPoint(centre) + " is covered by \"" +
                hit.target->path() + "\"";
        return false;
    }
    queueTouchTap(engine, screen);
    return true;
}

}  // namespace platform
