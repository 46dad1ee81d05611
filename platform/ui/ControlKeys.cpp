/*
 * Makes keys act on the control of the same object. Enabling registers with the interface module,
 * which runs step as part of its frame, and disabling unregisters; step holds or releases a
 * PressBinding itself, but only returns a Button for the module to click. holding_ and waitForUp_
 * carry the state of a press from one frame to the next.
 */
#include "platform/ui/ControlKeys.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/PressBinding.h"
#include "platform/ui/UiModule.h"

namespace platform {

void ControlKeys::describe(TypeInfo<ControlKeys>& t) {
    t.field("keys", &ControlKeys::keys);
}

void ControlKeys::resolved() {
    resolvedFrom_ = keys;
    keys_.clear();
    for (const std::string& name : keys) {
        std::optional<Key> key = keyFromName(name);
        if (key) {
            keys_.push_back(*key);
            continue;
        }
        // namesSeen_ is not cleared with keys_, so a bad name warns once even when the list is
        // resolved again.
        if (std::find(namesSeen_.begin(), namesSeen_.end(), name) == namesSeen_.end()) {
            namesSeen_.push_back(name);
            Log::warning("UI: \"" + object().path() + "\" ControlKeys: \"" + name +
                         "\" is no key name (W, Space, Shift, Control, Up, PadRT...); that key "
                         "does nothing");
        }
    }
}

void ControlKeys::onEnable() {
    UiModule* ui = engine().module<UiModule>();
    if (ui == nullptr) {
        return;
    }
    // Runs on the first enabling only; later edits to `keys` are picked up by step.
    if (!checked_) {
        checked_ = true;
        resolved();
        if (getComponent<PressBinding>() == nullptr && getComponent<Button>() == nullptr) {
            Log::warning("UI: \"" + object().path() +
                         "\" ControlKeys: there is no PressBinding or Button on its object, so "
                         "its keys do nothing");
        }
    }
    ui->addKeyControl(*this);
}

void ControlKeys::onDisable() {
    letGo();
    // Forgotten on disabling, so a key still held can press again once the control is enabled.
    waitForUp_ = false;
    if (UiModule* ui = engine().module<UiModule>()) {
        ui->removeKeyControl(*this);
    }
}

void ControlKeys::letGo() {
    if (!holding_) {
        return;
    }
    holding_ = false;
    if (auto* press = getComponent<PressBinding>()) {
        // Must be the same holder that step presses with, as this gives up the hold taken under
        // it.
        press->release({PressHolder::Kind::Key, static_cast<int>(handle().index)});
    }
}

Button* ControlKeys::step(UiModule& ui, const Input& input) {
    if (resolvedFrom_ != keys) {
        resolved();  // the list was edited since
    }
    const PressHolder me{PressHolder::Kind::Key, static_cast<int>(handle().index)};
    if (auto* press = getComponent<PressBinding>()) {
        const bool anyHeld =
            std::any_of(keys_.begin(), keys_.end(), [&](Key k) { return input.getKey(k); });
        if (holding_ && !press->heldBy(me)) {
            // Let go from elsewhere (Release, made not interactable): the keys must come up
            // before they press again.
            holding_ = false;
            waitForUp_ = true;
        }
        if (!anyHeld) {
            waitForUp_ = false;
            letGo();
        } else if (!holding_ && !waitForUp_ && press->enabled() && ui.reachable(*press)) {
            // A refused press leaves holding_ false, so it is tried again next frame while a key
            // stays down.
            holding_ = press->press(me);
        }
        // A PressBinding takes the keys alone: a Button beside it is not clicked.
        return nullptr;
    }
    auto* button = getComponent<Button>();
    if (button == nullptr || !button->enabled() || !button->interactable) {
        return nullptr;
    }
    const bool wentDown =
        std::any_of(keys_.begin(), keys_.end(), [&](Key k) { return input.getKeyDown(k); });
    return wentDown && ui.reachable(*button) ? button : nullptr;
}

}  // namespace platform
