#pragma once

#include <string>
#include <utility>
#include <vector>

namespace platform {

class Engine;

/// What a run starts from besides the content: every registered static field (the menus'
/// selections, the level's counters, the services' switches; found through the type registry,
/// so new ones are covered without a list here) and every prefs value.
class StartState {
public:
    using Statics = std::vector<std::pair<std::string, std::string>>;
    using PrefValues = std::vector<std::pair<std::string, int>>;

    /// Sorted by "Type.field".
    static Statics captureStatics();
    /// False with `error` when a static is unknown to this build or its value is refused.
    static bool restoreStatics(Engine& engine, const Statics& statics, std::string& error);

    static PrefValues capturePrefs(Engine& engine);
    /// Writes every value into the engine's store (meant to be a fresh one).
    static void restorePrefs(Engine& engine, const PrefValues& prefs);
};

}  // namespace platform
