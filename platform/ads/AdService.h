#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Signal.h"

namespace platform {

class Engine;

/// The game's one persistent ad object: a simulated mediation network with a banner strip,
/// interstitials that close after `interstitialSeconds` and rewarded "videos" that end after
/// `rewardedSeconds` as `outcome` says. Ads count unscaled time, so they run on while the game
/// is paused; nothing here blocks a frame.
///
/// While the prefs key "RemoveAds" is 1 (read at every call) the show and hide operations do
/// nothing; the call is still recorded, as not shown. Only one full-screen ad is on screen at
/// a time: a show while one runs is ignored. The banner is independent of them.
///
/// While a full-screen ad shows, the game stands still behind it, as an app does behind a
/// phone's full-screen ad: game time is held (the time scale the game sets meanwhile applies
/// once the ad closes), the keys are held back from the game, and the overlay takes every
/// press. The Back key skips a rewarded video (without the reward); an interstitial runs its
/// time.
///
/// The object marks itself to survive scene loads when it wakes; a second AdService met in a
/// later scene destroys its own object, so the first one stays the only one.
class AdService : public Component {
public:
    /// Length of a rewarded video, unscaled seconds. 0 ends it in the next frame.
    static double rewardedSeconds;
    /// How long an interstitial stays on screen, unscaled seconds.
    static double interstitialSeconds;
    /// How the videos started from now on end.
    static AdOutcomeMode outcome;

    /// Raised on the main thread once for every rewarded video watched to the end; never for a
    /// skipped or failed one.
    static Signal<> RewardedAdCompleted;

    static void describe(TypeInfo<AdService>& t);

    /// The live, active AdService in the running engine's world; nullptr when there is none.
    static AdService* find();
    /// The AdService of `engine`, creating a persistent object named "AdService" with one when
    /// there is none (play scripts that start directly in a level need it).
    static AdService& ensure(Engine& engine);

    /// How the next and later rewarded videos end, until changed (the `ads` script command).
    static void setNextOutcome(AdOutcomeMode mode) { outcome = mode; }
    /// Every call made on any AdService since the process started or the last clear.
    static const std::vector<AdRequest>& requests();
    static void clearRequests();
    /// The settings back to their defaults (5 s videos, 3 s interstitials, complete).
    static void resetSettings();

    void awake() override;
    void update() override;
    /// While a full-screen ad shows: the overlay over everything, which takes every press.
    void onGui(Gui& gui) override;
    void onDestroy() override;

    // The operations the game's screens call, by placement number.
    void ShowBannerAd(int placement);
    void HideBannerAd();
    void ShowInterstitialAd(int placement);
    void ShowRewardedAd(int placement);
    /// Records the player's consent answer. Ads work before it as well.
    void InitializeAds(bool consent);
    /// The viewer closes what is on screen: a rewarded video ends without its reward, an
    /// interstitial closes. Does nothing when no full-screen ad is showing.
    void SkipCurrentAd();

    // State for the window renderer and for tests.
    bool bannerVisible() const { return bannerVisible_; }
    int bannerPlacement() const { return bannerPlacement_; }
    bool interstitialShowing() const { return showing_ == Showing::Interstitial; }
    bool rewardedShowing() const { return showing_ == Showing::Rewarded; }
    /// Placement of the full-screen ad on screen, -1 when none.
    int currentPlacement() const { return showing_ == Showing::None ? -1 : placement_; }
    /// Unscaled seconds until the full-screen ad on screen ends; 0 when none.
    double secondsLeft() const;
    /// How long the full-screen ad on screen lasts in all, unscaled seconds; 0 when none.
    double duration() const { return showing_ == Showing::None ? 0 : duration_; }
    bool initialized() const { return initialized_; }
    bool consent() const { return consent_; }

private:
    enum class Showing { None, Interstitial, Rewarded };

    // The AdService that calls should reach: this one, or the first one when this is a
    // duplicate waiting for its destroy at the end of the frame.
    AdService& live();
    bool adsRemoved() const;
    void record(std::string_view kind, int placement, bool shown);
    void startFullScreen(Showing kind, int placement, double seconds);
    void endFullScreen();
    /// Holds game time and the keys while a full-screen ad covers the game.
    void holdGame(bool hold);

    bool duplicate_ = false;
    bool bannerVisible_ = false;
    int bannerPlacement_ = -1;
    Showing showing_ = Showing::None;
    int placement_ = -1;
    AdOutcomeMode videoOutcome_ = AdOutcomeMode::complete;
    double startedAt_ = 0;  // unscaled engine time at the show
    double duration_ = 0;   // unscaled seconds on screen
    std::uint64_t startFrame_ = 0;
    bool initialized_ = false;
    bool consent_ = false;
};

}  // namespace platform
