/*
 * Hooks the level bot up to the script runner as a command that checks its argument and the frame
 * budget before any play starts.
 */
#include "level/bot/AutoplayCommand.h"

#include <cmath>
#include <ostream>

#include "level/bot/LevelBot.h"
#include "platform/core/Engine.h"
#include "platform/script/ScriptRunner.h"

namespace game {

void installAutoplayCommand(platform::Engine& engine, platform::ScriptRunner& runner,
                            std::ostream& out) {
    // The command runs after this function has returned, so it captures pointers to objects that
    // must outlive it.
    platform::Engine* e = &engine;
    platform::ScriptRunner* r = &runner;
    std::ostream* o = &out;
    runner.addCommand("autoplay", [e, r, o](const std::vector<std::string>& a, std::string& error) {
        double seconds = 0;
        if (a.size() != 1 || !platform::ScriptRunner::parseSeconds(a[0], seconds)) {
            error = "usage: autoplay SECONDS (0 to 3600)";
            return false;
        }
        // Seconds become whole frames, rounded up: 1.1 s at a step of 0.25 s asks for 5.
        if (!r->withinBudget(std::ceil(seconds / e->options().frameStep), error)) {
            return false;
        }
        LevelBot::play(*e, seconds, *o);
        return true;
    });
}

}  // namespace game
