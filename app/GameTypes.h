#pragma once

#include <iosfwd>

namespace platform {
class Engine;
class ScriptRunner;
}  // namespace platform

namespace game {

/// Where the game is put together: registers every subsystem's components (services, level,
/// menus, world) with the engine's type table. Safe to call more than once.
void registerGameTypes();

/// Adds the game's own engine modules, after platform::installPlatformModules and before a
/// window adds its renderer.
void installGameModules(platform::Engine& engine);

/// Adds the game's own play-script commands (the level-playing bot's `autoplay`), after
/// platform::installScriptCommands; their lines go to `out`.
void installGameScriptCommands(platform::Engine& engine, platform::ScriptRunner& runner,
                               std::ostream& out);

}  // namespace game
