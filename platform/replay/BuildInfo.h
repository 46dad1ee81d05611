#pragma once

#include <cstdint>
#include <string>

namespace platform {

/// Which build of the game is running, for recordings: a replay only plays on the build that
/// made it, since any change to the game's code can change what the same input does.
///
/// - `label` is for people: "moto-pursuit <commit>" with the git commit the build was configured
///   at ("-dirty" when the tree had changes then; "unknown" outside git).
/// - `binary` decides: a hash of the running executable's own bytes, so two builds with the same
///   label but different code (a rebuild after an edit, another compiler) are told apart.
struct BuildInfo {
    std::string label;
    std::uint64_t binary = 0;

    /// The running build; the executable is read and hashed once, on first use.
    static const BuildInfo& current();
};

}  // namespace platform
