#pragma once

#include <string>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/ParticleEmitter.h"

namespace test {

/// Builds an object from scene-file text for one object (`{"name": ..., "components": [...]}`)
/// through the scene loader, and makes it live: its emitters wake and play as in a scene.
platform::SceneObject& spawnFromJson(platform::Engine& engine, const std::string& objectJson);

/// An object named `name` holding one ParticleEmitter with the fields of `fields` (JSON members
/// without braces, e.g. `"rateOverTime": 5, "loop": false`).
platform::SceneObject& spawnEmitter(platform::Engine& engine, const std::string& fields,
                                    const std::string& name = "Fx");

platform::ParticleEmitter& emitterOf(platform::SceneObject& object);

/// Every number an emitter's particles hold, in order, to compare two runs exactly.
std::vector<float> particleState(const platform::ParticleEmitter& emitter);

}  // namespace test
