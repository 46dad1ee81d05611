#pragma once

namespace game {

/// Registers every game component, its fields, static values and operations with the engine's
/// type table. Safe to call more than once.
void registerGameTypes();

}  // namespace game
