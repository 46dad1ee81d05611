#pragma once

namespace platform {

class AdService;
class CanvasScaler;
class Gui;

/// What a full-screen ad looks like while it runs: it covers the whole screen (and takes every
/// press, so nothing of the game under it reacts), shows the simulated advertiser's card, how
/// long is left and, for a rewarded video, a control that skips it without the reward.
class AdOverlay {
public:
    /// The label of the video's skip control.
    static constexpr const char* kSkipLabel = "Skip (no reward)";

    /// Adds this frame's overlay to the immediate-mode pass; returns true when the skip control
    /// was clicked.
    static bool draw(const AdService& ads, Gui& gui, const CanvasScaler& scaler);
};

}  // namespace platform
