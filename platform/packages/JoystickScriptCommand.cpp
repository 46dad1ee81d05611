/*
 * Registers a script command whose handler checks its arguments, the frame budget and the target
 * before it changes anything, then holds the joystick, runs the engine for the given time,
 * releases it and steps one frame more. Refusals return false. The handler keeps plain pointers to
 * the engine and the runner, so both must outlive the command.
 */
#include "platform/packages/JoystickScriptCommand.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/JoystickModule.h"
#include "platform/packages/ScreenJoystick.h"
#include "platform/script/ScriptRunner.h"

namespace platform {

void installJoystickScriptCommand(Engine& engine, ScriptRunner& runner) {
    Engine* e = &engine;
    ScriptRunner* r = &runner;
    runner.addCommand("joystick", [e, r](const std::vector<std::string>& a, std::string& error) {
        const char* usage = "usage: joystick NAME X Y SECONDS (x and y from -1 to 1)";
        float x = 0, y = 0;
        double seconds = 0;
        if (a.size() != 4) {
            error = usage;
            return false;
        }
        // The finite test comes first because NaN > 1 is false, so NaN would slip through the
        // range checks alone.
        if (!ScriptRunner::parseNumber(a[1], x) || !ScriptRunner::parseNumber(a[2], y) ||
            !std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1 || std::abs(y) > 1) {
            error = "joystick needs x and y from -1 to 1, got \"" +
                    Log::printable(a[1], Log::kMaxQuotedBytes) + "\" \"" +
                    Log::printable(a[2], Log::kMaxQuotedBytes) + "\"";
            return false;
        }
        // The same hour at most as wait and hold, and within the script's frame budget.
        if (!ScriptRunner::parseSeconds(a[3], seconds)) {
            error = "joystick needs a number of seconds from 0 to 3600, got \"" +
                    Log::printable(a[3], Log::kMaxQuotedBytes) + "\"";
            return false;
        }
        // The 1 added is the closing step below: 2 seconds at a frame step of 0.02 asks for 100 +
        // 1 = 101 frames.
        if (!r->withinBudget(seconds / e->options().frameStep + 1, error)) {
            return false;
        }
        JoystickModule* module = e->module<JoystickModule>();
        if (module == nullptr) {
            error = "no joystick module";
            return false;
        }
        ScreenJoystick* stick = module->find(a[0], error);
        if (stick == nullptr) {
            return false;
        }
        // Through a handle: the game may switch the joystick off or destroy it meanwhile.
        Ref<ScreenJoystick> held(stick);
        stick->hold({x, y});
        e->runFor(seconds);
        if (ScreenJoystick* s = held.get()) {
            s->releaseHold();
        }
        // Runs even when the joystick is gone, so the command still takes the extra frame the
        // budget counted.
        e->step();
        return true;
    });
}

}  // namespace platform
