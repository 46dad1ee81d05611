#pragma once

namespace game {

/// Registers the menus' components (screens, loaders, story players), their fields, static
/// values and operations.
void registerMenuTypes();

}  // namespace game
