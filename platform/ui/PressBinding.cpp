/*
 * Keeps the list of holders on a control and turns changes in it into single down and up steps.
 * press and release edit holders_, while goDown and goUp switch down_, tint or restore the Image
 * and run the binding lists through runList. Enabling registers the control with the interface
 * module, which follows the fingers and calls held; disabling brings the control up before it is
 * unregistered.
 */
#include "platform/ui/PressBinding.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiModule.h"

namespace platform {

void PressBinding::describe(TypeInfo<PressBinding>& t) {
    t.field("interactable", &PressBinding::interactable)
        .field("latching", &PressBinding::latching)
        .field("onPointerDown", &PressBinding::onPointerDown)
        .field("onPointerUp", &PressBinding::onPointerUp)
        .field("whileHeld", &PressBinding::whileHeld)
        .field("pressedTint", &PressBinding::pressedTint)
        .operation("Release", &PressBinding::Release);
}

bool PressBinding::heldBy(const PressHolder& holder) const {
    return std::find(holders_.begin(), holders_.end(), holder) != holders_.end();
}

bool PressBinding::press(const PressHolder& holder) {
    if (!interactable || !isActiveAndEnabled() || destroyRequested()) {
        return false;
    }
    // A repeated press by the same holder is accepted but not stored twice, so one release is
    // enough to let go.
    if (heldBy(holder)) {
        return true;
    }
    const bool first = holders_.empty();
    holders_.push_back(holder);
    if (!first) {
        return true;  // a second finger on a control already held changes nothing
    }
    // With latching, the first press goes down, its lift leaves down_ set, the second press goes
    // up, and its lift then has nothing to do.
    if (latching && down_) {
        goUp();
    } else if (!down_) {
        goDown();
    }
    return true;
}

void PressBinding::release(const PressHolder& holder) {
    auto it = std::find(holders_.begin(), holders_.end(), holder);
    if (it == holders_.end()) {
        return;
    }
    holders_.erase(it);
    if (holders_.empty() && down_ && !latching) {
        goUp();
    }
}

void PressBinding::Release() {
    // Emptied first, so the later lift of a finger that was on it finds no holder and is ignored.
    holders_.clear();
    if (down_) {
        goUp();
    }
}

void PressBinding::releaseQuietly() {
    quiet_ = true;
    Release();
    quiet_ = false;
}

void PressBinding::goDown() {
    // Set before the list runs, so a binding in onPointerDown that calls Release finds the control
    // down and can put it up.
    down_ = true;
    if (auto* image = getComponent<Image>(); image != nullptr && !tinted_) {
        // Saved only while untinted; saving the tinted colour would make the tint permanent.
        ownColor_ = image->color;
        image->color = ownColor_ * pressedTint;
        tinted_ = true;
    }
    runList(onPointerDown, "onPointerDown");
}

void PressBinding::goUp() {
    down_ = false;
    if (tinted_) {
        tinted_ = false;
        if (auto* image = getComponent<Image>()) {
            image->color = ownColor_;
        }
    }
    runList(onPointerUp, "onPointerUp");
}

void PressBinding::held() {
    if (down_) {
        runList(whileHeld, "whileHeld");
    }
}

void PressBinding::runList(const std::vector<ButtonBinding>& list, const char* name) const {
    // A copy: a binding may edit the list it is in.
    const std::vector<ButtonBinding> bindings = list;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        // Only a quiet release passes over a vanished target without logging; bindings with a
        // callback or a living target still run.
        if (quiet_ && !bindings[i].callback) {
            // Switched off with everything around it (a scene going away): what is already gone
            // needs no letting go.
            const SceneObject* target = bindings[i].target.get();
            if (target == nullptr || target->destroyRequested()) {
                continue;
            }
        }
        std::string error;
        if (!bindings[i].call(error)) {
            Log::error("UI: \"" + object().path() + "\" PressBinding." + name + " item " +
                       std::to_string(i) + " (" + bindings[i].component + "." +
                       bindings[i].operation + ") skipped: " + error);
        }
    }
}

void PressBinding::onEnable() {
    if (UiModule* ui = engine().module<UiModule>()) {
        ui->addPressControl(*this);
    }
}

void PressBinding::onDisable() {
    // Whatever it drives must not stay pushed while nobody can reach it.
    releaseQuietly();
    if (UiModule* ui = engine().module<UiModule>()) {
        ui->removePressControl(*this);
    }
}

}  // namespace platform
