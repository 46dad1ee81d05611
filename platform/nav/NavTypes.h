#pragma once

namespace platform {

/// Registers the navigation components (NavMeshSettings, NavMeshAgent). Idempotent.
void registerNavTypes();

}  // namespace platform
