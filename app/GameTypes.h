#pragma once

namespace game {

/// Where the game is put together: registers every subsystem's components (services, level,
/// menus, world) with the engine's type table. Safe to call more than once.
void registerGameTypes();

}  // namespace game
