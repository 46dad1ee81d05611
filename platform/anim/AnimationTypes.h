#pragma once

namespace platform {

/// Registers the animation components (ClipAnimation, ParameterAnimation). Idempotent.
void registerAnimationTypes();

}  // namespace platform
