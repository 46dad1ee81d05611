#pragma once

namespace game {

/// Registers the world's actors (enemies, bullets, traffic, the robot, cameras and controls),
/// their fields, static values and operations.
void registerWorldTypes();

}  // namespace game
