#pragma once

#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {
class Node;
class SceneObject;
}  // namespace platform

namespace game {

/// The rotation whose forward (+Z) axis points along `direction` with `up` kept as near to up as
/// it can be; nothing for a zero direction.
std::optional<glm::quat> lookRotation(const glm::vec3& direction,
                                      const glm::vec3& up = glm::vec3(0, 1, 0));

/// Turns `node` part of the way toward facing `point`: the spherical interpolation from its
/// rotation toward the look rotation by `factor` (clamped to 0..1). Walkers and gunmen turn by
/// the frame's time times a rate, so they swing round smoothly and slow as they line up.
void turnToward(platform::Node& node, const glm::vec3& point, float factor);

/// Where to aim at `target`: the middle of its first collider (a gunman's chest, a gunner's
/// hatch), or a metre over its pivot when it has none.
glm::vec3 aimPoint(const platform::SceneObject& target);

}  // namespace game
