/*
 * Turns the hooks that JoystickModule calls after stepping the joysticks into two process-wide
 * signals. The static subscribe methods wrap each handler so its exceptions are logged rather than
 * passed on; moved() and moveEnded() then raise the matching signal with the joystick's event name
 * and a value. A token must go back to the signal that issued it: one from subscribeMoved goes to
 * unsubscribeMoved.
 */
#include "platform/packages/GestureJoystick.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/JoystickModule.h"

namespace platform {
namespace {

using JoystickSignal = Signal<const std::string&, glm::vec2>;

JoystickSignal& movedSignal() {
    // Built on the first call, so a subscription made during static initialisation elsewhere still
    // finds a constructed signal.
    static JoystickSignal signal;
    return signal;
}

JoystickSignal& endedSignal() {
    static JoystickSignal signal;
    return signal;
}

// A listener's fault stays with that listener: the signal goes on to the next one.
GestureJoystick::Handler guardedHandler(GestureJoystick::Handler handler, const char* event) {
    // `event` is kept as a bare pointer, so it must outlive the subscription; both callers pass
    // string literals.
    return [handler = std::move(handler), event](const std::string& name, glm::vec2 axis) {
        try {
            handler(name, axis);
        } catch (const std::exception& e) {
            Log::error(std::string("UI: a ") + event + " handler failed for joystick \"" + name +
                       "\": " + e.what());
        } catch (...) {
            Log::error(std::string("UI: a ") + event + " handler failed for joystick \"" + name +
                       "\"");
        }
    };
}

}  // namespace

GestureJoystick::GestureJoystick() {
    keyUp = "I";
    keyDown = "K";
    keyLeft = "J";
    keyRight = "L";
}

GestureJoystick::Token GestureJoystick::subscribeMoved(Handler handler) {
    return movedSignal().subscribe(guardedHandler(std::move(handler), "joystick-moved"));
}

GestureJoystick::Token GestureJoystick::subscribeMoveEnded(Handler handler) {
    return endedSignal().subscribe(guardedHandler(std::move(handler), "joystick-move-ended"));
}

void GestureJoystick::unsubscribeMoved(Token token) {
    movedSignal().unsubscribe(token);
}

void GestureJoystick::unsubscribeMoveEnded(Token token) {
    endedSignal().unsubscribe(token);
}

const std::string& GestureJoystick::eventName() const {
    return joystickName.empty() ? object().name() : joystickName;
}

bool GestureJoystick::answersTo(std::string_view name) const {
    // An empty name matches nothing, even when the joystick and its object are both unnamed.
    return !name.empty() && name == eventName();
}

void GestureJoystick::moved() {
    // A copy: a handler may rename or destroy the joystick.
    const std::string name = eventName();
    movedSignal().raise(name, value());
}

void GestureJoystick::moveEnded() {
    // Copied for the same reason as in moved().
    const std::string name = eventName();
    endedSignal().raise(name, glm::vec2(0));
}

void GestureJoystick::checkNames(JoystickModule& module) {
    if (joystickName.empty()) {
        Log::warning(shown() + ": joystickName is empty; its events carry its object's name \"" +
                     object().name() + "\"");
    }
    for (ScreenJoystick* j : module.joysticks()) {
        auto* other = dynamic_cast<GestureJoystick*>(j);
        // Compares the names as listeners hear them, so an unnamed joystick on an object called
        // "Stick" clashes with one whose joystickName is "Stick".
        if (other != nullptr && other != this && other->eventName() == eventName()) {
            Log::warning(shown() + ": joystickName \"" + eventName() + "\" is already taken by \"" +
                         other->object().path() + "\"; listeners cannot tell the two apart");
        }
    }
}

void GestureJoystick::describe(TypeInfo<GestureJoystick>& t) {
    t.base<ScreenJoystick>().field("joystickName", &GestureJoystick::joystickName);
}

}  // namespace platform
