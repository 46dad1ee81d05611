#pragma once

namespace platform {

/// Registers the physics components (bodies, colliders, character capsule). Idempotent.
void registerPhysicsTypes();

}  // namespace platform
