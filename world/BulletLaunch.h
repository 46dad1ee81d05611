#pragma once

#include "platform/core/Template.h"

namespace platform {
class Component;
class Node;
class SceneObject;
}  // namespace platform

namespace game {

/// Seconds a bullet that hits nothing stays in the scene.
inline constexpr double kBulletLifetime = 5;

/// Fires one bullet for `shooter`, the way every gun of the game does: a copy of `prefab` at the
/// position and orientation of `muzzle`, its body sent along its forward axis at `fireSpeed` ×
/// the fixed physics step metres per second (5000 gives 100 m/s), removed after
/// kBulletLifetime seconds unless a hit removes it first.
///
/// Returns the bullet, or nullptr when the shot fails: no template, no muzzle, or no body on the
/// template's root. A failed shot says why in one log line per shooter (`reported` remembers).
platform::SceneObject* launchBullet(const platform::Component& shooter,
                                    const platform::TemplateRef& prefab,
                                    const platform::Node* muzzle, float fireSpeed, bool& reported);

}  // namespace game
