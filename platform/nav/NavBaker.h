#pragma once

#include <string>

#include "platform/nav/NavBakeSettings.h"
#include "platform/nav/NavGeometry.h"
#include "platform/nav/NavMeshTiles.h"

namespace platform {

/// Turns static geometry into Detour tiles with Recast. Tiles are baked on up to two threads
/// (fewer when the process may use fewer cores); the result never depends on how many.
class NavBaker {
public:
    enum class Outcome { Baked, NothingWalkable, Failed };

    /// Bakes `geometry`. On NothingWalkable or Failed, `error` says why (without a module tag).
    static Outcome bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                        NavMeshTiles& out, std::string& error);

    /// How many threads a bake may use here.
    static int threadBudget();

    /// Debian builds Recast and Detour with their internal checks on, and a failed one would
    /// end the process. This makes a failed check one log line and carries on as the libraries'
    /// release builds do. Idempotent; the bake and the navigation module call it.
    static void softenLibraryChecks();
};

}  // namespace platform
