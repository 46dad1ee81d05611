#pragma once

namespace platform {
class Engine;
}

namespace game {

/// Where the game is put together: registers every subsystem's components (services, level,
/// menus, world) with the engine's type table. Safe to call more than once.
void registerGameTypes();

/// Adds the game's own engine modules, after platform::installPlatformModules and before a
/// window adds its renderer.
void installGameModules(platform::Engine& engine);

}  // namespace game
