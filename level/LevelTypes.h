#pragma once

namespace game {

/// Registers the level's components, their fields, static values and operations.
void registerLevelTypes();

}  // namespace game
