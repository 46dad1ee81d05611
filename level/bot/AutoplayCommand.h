#pragma once

#include <iosfwd>

namespace platform {
class Engine;
class ScriptRunner;
}  // namespace platform

namespace game {

/// Adds the play-script command `autoplay SECONDS`: the level-playing bot (LevelBot) plays the
/// loaded level until it is won or lost or SECONDS have passed (counted as `wait` counts them,
/// 0 to 3600), and prints its one-line summary to `out`. Whether the level was won is for the
/// script's `expect` lines to judge (`expect active Canvas/Success`).
void installAutoplayCommand(platform::Engine& engine, platform::ScriptRunner& runner,
                            std::ostream& out);

}  // namespace game
