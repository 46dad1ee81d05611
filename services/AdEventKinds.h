#pragma once

namespace game {

// The three descriptions an ad-outcome report carries. Their member names are what the service
// receives, so they keep the spelling of the names below.

/// Which kind of full-screen ad it was.
enum class AdKind : int { Interstitial = 0, Rewarded = 1 };

/// Where in the game the ad was asked for.
enum class AdPlacementScene : int {
    MainMenu = 0,
    Selection = 1,
    OnPause = 2,
    OnSuccess = 3,
    OnFailure = 4,
    Rewarded = 5,
    AppExit = 6,
};

/// What became of it.
enum class AdOutcome : int { Clicked = 0, Failed = 1, Watched = 2 };

/// The member's name ("Rewarded"); "Unknown" for a value outside the enumeration.
const char* memberName(AdKind kind);
const char* memberName(AdPlacementScene scene);
const char* memberName(AdOutcome outcome);

}  // namespace game
