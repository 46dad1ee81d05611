#pragma once

#include <string>

namespace platform {

/// How the simulated network ends the rewarded videos it starts: watched to the end (the reward
/// notification is raised), skipped by the viewer, or failed to load at once. Play scripts and
/// tests pick one to drive the game's reward paths without waiting on a real network.
enum class AdOutcomeMode : int { complete = 0, skip = 1, fail = 2 };

/// One call the game made on the ad service, kept for tests and play scripts.
struct AdRequest {
    /// "banner-show", "banner-hide", "interstitial", "rewarded" or "initialize".
    std::string kind;
    /// The placement asked for; -1 for the calls that take none (banner-hide, initialize).
    int placement = -1;
    /// False when the call did nothing: ads are removed, another ad was on screen, or the
    /// video failed to load.
    bool shown = false;
    /// Unscaled engine time of the call, in seconds.
    double time = 0;
};

/// Registers AdService, its operations and static settings, and the AdOutcomeMode names with
/// the type table. Safe to call more than once.
void registerAdTypes();

}  // namespace platform
