/*
 * Lets game code read on-screen joysticks by axis name. axis goes through the module's joysticks,
 * skips other kinds and returns the first matching value that is not zero. The overrides report
 * which names and axes a joystick uses, and checkNames warns about names that are missing or
 * shared. An empty name stands for an unused axis throughout.
 */
#include "platform/packages/AxisJoystick.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/JoystickModule.h"

namespace platform {

// The keys are inherited members, which an initializer list cannot name, so they are assigned in
// the body.
AxisJoystick::AxisJoystick() {
    keyUp = "Up";
    keyDown = "Down";
    keyLeft = "Left";
    keyRight = "Right";
}

float AxisJoystick::axis(std::string_view name) {
    Engine* e = Engine::tryCurrent();
    JoystickModule* module = e ? e->module<JoystickModule>() : nullptr;
    // An empty name is refused here because it would otherwise match an axis left unnamed.
    if (module == nullptr || name.empty()) {
        return 0;
    }
    for (ScreenJoystick* j : module->joysticks()) {
        auto* a = dynamic_cast<AxisJoystick*>(j);
        if (a == nullptr) {
            continue;
        }
        // Horizontal is tested first, so it answers when both axes have the same name.
        float v = a->horizontalAxisName == name ? a->value().x
                  : a->verticalAxisName == name ? a->value().y
                                                : 0.0f;
        // A centred joystick does not end the search: with one at 0 and a later one at 0.6 under
        // the same name, the result is 0.6.
        if (v != 0) {
            return v;
        }
    }
    return 0;
}

bool AxisJoystick::answersTo(std::string_view name) const {
    return !name.empty() && (name == horizontalAxisName || name == verticalAxisName);
}

glm::bvec2 AxisJoystick::axesUsed() const {
    return {!horizontalAxisName.empty(), !verticalAxisName.empty()};
}

void AxisJoystick::checkNames(JoystickModule& module) {
    if (horizontalAxisName.empty() && verticalAxisName.empty()) {
        Log::warning(shown() +
                     ": horizontalAxisName and verticalAxisName are both empty, so "
                     "nothing can read it");
        return;
    }
    if (horizontalAxisName == verticalAxisName) {
        Log::warning(shown() + ": both axes are named \"" + horizontalAxisName +
                     "\"; that name reads the horizontal one");
    }
    // Only warns and changes no name. It compares with the joysticks the module lists at this
    // moment, so one that joins later is not seen by this call.
    for (ScreenJoystick* j : module.joysticks()) {
        auto* other = dynamic_cast<AxisJoystick*>(j);
        if (other == nullptr || other == this) {
            continue;
        }
        for (const std::string* name : {&horizontalAxisName, &verticalAxisName}) {
            if (!name->empty() && other->answersTo(*name)) {
                Log::warning(shown() + ": axis name \"" + *name + "\" is already taken by \"" +
                             other->object().path() +
                             "\"; reading it gives whichever of the two is moved (that one "
                             "first)");
            }
        }
    }
}

void AxisJoystick::describe(TypeInfo<AxisJoystick>& t) {
    t.base<ScreenJoystick>()
        .field("horizontalAxisName", &AxisJoystick::horizontalAxisName)
        .field("verticalAxisName", &AxisJoystick::verticalAxisName);
}

}  // namespace platform
