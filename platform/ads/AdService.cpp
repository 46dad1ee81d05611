/*
 * Simulates an ad network: requests pass a few gates, a full-screen ad holds the game while it
 * runs, and a video watched to its end raises the reward signal. A show call is first forwarded
 * from a duplicate to the first service, then refused or started, and logged either way. From the
 * next frame on, update() compares unscaled time with the stored start and ends the ad, while
 * onGui() draws it and passes on a skip. The request log, the settings and the reference to the
 * first service are shared by the whole process.
 */
#include "platform/ads/AdService.h"

#include <cmath>
#include <string>

#include "platform/ads/AdOverlay.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiModule.h"

namespace platform {
namespace {

// The AdService that came first; later ones are duplicates and remove themselves.
Ref<AdService> firstService;

// One log for all services, built on first use; it grows until clearRequests() empties it.
std::vector<AdRequest>& requestLog() {
    static std::vector<AdRequest> log;
    return log;
}

// A negative or missing length (a script typo such as NaN) means "ends at once", not never.
double usableSeconds(double seconds) {
    return seconds > 0 ? seconds : 0;
}

std::string placementText(int placement) {
    return "(placement " + std::to_string(placement) + ")";
}

// Trims the six decimals of std::to_string: 2.5 gives "2.500000" and then "2.5". The decimal point
// stops the trimming, so 10 becomes "10." and then "10", keeping its own zero.
std::string secondsText(double seconds) {
    std::string text = std::to_string(seconds);
    // "3.000000" reads better as "3".
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text + " s";
}

}  // namespace

// Read when an ad starts and copied into it, so a change does not touch the ad on screen.
// resetSettings() repeats these defaults; keep the two in step.
double AdService::rewardedSeconds = 5;
double AdService::interstitialSeconds = 3;
AdOutcomeMode AdService::outcome = AdOutcomeMode::complete;
Signal<> AdService::RewardedAdCompleted;

void AdService::describe(TypeInfo<AdService>& t) {
    t.staticField("rewardedSeconds", &AdService::rewardedSeconds)
        .staticField("interstitialSeconds", &AdService::interstitialSeconds)
        .staticField("outcome", &AdService::outcome)
        .operation("ShowBannerAd", &AdService::ShowBannerAd)
        .operation("HideBannerAd", &AdService::HideBannerAd)
        .operation("ShowInterstitialAd", &AdService::ShowInterstitialAd)
        .operation("ShowRewardedAd", &AdService::ShowRewardedAd)
        .operation("InitializeAds", &AdService::InitializeAds)
        .operation("SkipCurrentAd", &AdService::SkipCurrentAd);
}

AdService* AdService::find() {
    Engine* engine = Engine::tryCurrent();
    return engine != nullptr ? engine->world().findObjectOfType<AdService>() : nullptr;
}

AdService& AdService::ensure(Engine& engine) {
    AdService* first = firstService.get();
    // The reference outlives a single engine, so the world is compared too: a service left in
    // another engine's world must not be returned here.
    if (first != nullptr && !first->destroyRequested() &&
        first->object().world() == &engine.world()) {
        return *first;
    }
    // An inactive one still counts: a second one would only destroy itself when it wakes.
    if (AdService* found = engine.world().findObjectOfType<AdService>(true)) {
        return *found;
    }
    SceneObject& holder = engine.world().createObject("AdService");
    return holder.addComponent<AdService>();  // wakes at once, and so persists
}

const std::vector<AdRequest>& AdService::requests() {
    return requestLog();
}

void AdService::clearRequests() {
    requestLog().clear();
}

void AdService::resetSettings() {
    rewardedSeconds = 5;
    interstitialSeconds = 3;
    outcome = AdOutcomeMode::complete;
}

// The first service to wake claims the shared reference. One already marked for destruction no
// longer counts, so its successor can take over instead of removing itself.
void AdService::awake() {
    AdService* first = firstService.get();
    if (first != nullptr && first != this && !first->destroyRequested()) {
        duplicate_ = true;
        Log::info("ADS: a second AdService on \"" + object().path() +
                  "\" removes its object; the one on \"" + first->object().path() + "\" stays");
        engine().world().destroy(object());
        return;
    }
    firstService = this;
    engine().world().keepAcrossScenes(object());
}

// An ad cut off here would never reach update() again, so the hold on time and keys must be
// released now. Only the registered service clears the reference; a duplicate going away must
// leave the first one in place.
void AdService::onDestroy() {
    if (showing_ != Showing::None) {
        endFullScreen();  // lets the game go on
    }
    if (firstService.get() == this) {
        firstService.reset();
    }
}

void AdService::onGui(Gui& gui) {
    if (duplicate_ || showing_ == Showing::None) {
        return;
    }
    const UiModule* ui = engine().module<UiModule>();
    // Without a UI module the overlay still needs a scale, so one is made from the screen size.
    const CanvasScaler scaler =
        ui != nullptr ? ui->scaler() : CanvasScaler(engine().input().screenSize());
    if (AdOverlay::draw(*this, gui, scaler)) {
        SkipCurrentAd();
    }
}

// Falls back to this object when the first service is gone. The reference is set only on the path
// of awake() that leaves duplicate_ false, so a call is forwarded once at most.
AdService& AdService::live() {
    if (duplicate_) {
        if (AdService* first = firstService.get(); first != nullptr && first != this) {
            return *first;
        }
    }
    return *this;
}

bool AdService::adsRemoved() const {
    return engine().prefs().getInt("RemoveAds") == 1;
}

void AdService::record(std::string_view kind, int placement, bool shown) {
    requestLog().push_back(
        AdRequest{std::string(kind), placement, shown, engine().time().unscaledTimeAsDouble()});
}

// Started at 10 with a duration of 5, an ad has 3 s left at 12. The result stops at 0 because time
// can pass the end before update() closes the ad.
double AdService::secondsLeft() const {
    if (showing_ == Showing::None) {
        return 0;
    }
    double left = duration_ - (engine().time().unscaledTimeAsDouble() - startedAt_);
    return left > 0 ? left : 0;
}

void AdService::ShowBannerAd(int placement) {
    // Forwarding comes before any record, so one call leaves one log entry, made by the service
    // whose state changes.
    if (AdService& target = live(); &target != this) {
        target.ShowBannerAd(placement);
        return;
    }
    if (adsRemoved()) {
        record("banner-show", placement, false);
        Log::info("ADS: banner " + placementText(placement) + " skipped: ads are removed");
        return;
    }
    bannerVisible_ = true;
    bannerPlacement_ = placement;
    record("banner-show", placement, true);
    Log::info("ADS: banner " + placementText(placement) + " shown");
}

void AdService::HideBannerAd() {
    if (AdService& target = live(); &target != this) {
        target.HideBannerAd();
        return;
    }
    if (adsRemoved()) {
        record("banner-hide", -1, false);
        Log::info("ADS: banner hide skipped: ads are removed");
        return;
    }
    bannerVisible_ = false;
    record("banner-hide", -1, true);
    Log::info("ADS: banner hidden");
}

void AdService::ShowInterstitialAd(int placement) {
    if (AdService& target = live(); &target != this) {
        target.ShowInterstitialAd(placement);
        return;
    }
    if (adsRemoved()) {
        record("interstitial", placement, false);
        Log::info("ADS: interstitial " + placementText(placement) + " skipped: ads are removed");
        return;
    }
    // A second start would overwrite the running ad's start time and placement. The request is
    // dropped, not queued.
    if (showing_ != Showing::None) {
        record("interstitial", placement, false);
        Log::info("ADS: interstitial " + placementText(placement) +
                  " ignored: another ad is on screen");
        return;
    }
    // Must come before the log line below, which reads the duration_ set here.
    startFullScreen(Showing::Interstitial, placement, usableSeconds(interstitialSeconds));
    record("interstitial", placement, true);
    Log::info("ADS: interstitial " + placementText(placement) + " shown for " +
              secondsText(duration_));
}

void AdService::ShowRewardedAd(int placement) {
    if (AdService& target = live(); &target != this) {
        target.ShowRewardedAd(placement);
        return;
    }
    if (adsRemoved()) {
        record("rewarded", placement, false);
        Log::info("ADS: rewarded video " + placementText(placement) + " skipped: ads are removed");
        return;
    }
    if (showing_ != Showing::None) {
        record("rewarded", placement, false);
        Log::info("ADS: rewarded video " + placementText(placement) +
                  " ignored: another ad is on screen");
        return;
    }
    // Tested before anything starts, so a failed video never holds the game and raises no signal.
    if (outcome == AdOutcomeMode::fail) {
        record("rewarded", placement, false);
        Log::info("ADS: rewarded video " + placementText(placement) + " failed to load");
        return;
    }
    startFullScreen(Showing::Rewarded, placement, usableSeconds(rewardedSeconds));
    // The video's ending is fixed when it starts; a change of mode applies to the next one.
    videoOutcome_ = outcome;
    record("rewarded", placement, true);
    Log::info("ADS: rewarded video " + placementText(placement) + " playing for " +
              secondsText(duration_));
}

// Not gated by the removed-ads setting; a repeated call replaces the earlier answer.
void AdService::InitializeAds(bool consent) {
    if (AdService& target = live(); &target != this) {
        target.InitializeAds(consent);
        return;
    }
    initialized_ = true;
    consent_ = consent;
    record("initialize", -1, true);
    Log::info(std::string("ADS: initialised, consent ") + (consent ? "given" : "refused"));
}

void AdService::SkipCurrentAd() {
    if (AdService& target = live(); &target != this) {
        target.SkipCurrentAd();
        return;
    }
    // The log lines come before endFullScreen(), which resets placement_ to -1. No reward signal
    // is raised on this path.
    if (showing_ == Showing::Rewarded) {
        Log::info("ADS: rewarded video " + placementText(placement_) +
                  " skipped by the viewer: no reward");
    } else if (showing_ == Showing::Interstitial) {
        Log::info("ADS: interstitial " + placementText(placement_) + " closed by the viewer");
    } else {
        return;
    }
    endFullScreen();
}

// Callers must have checked that nothing is showing, since this overwrites the state of the
// current ad.
void AdService::startFullScreen(Showing kind, int placement, double seconds) {
    const Time& time = engine().time();
    showing_ = kind;
    placement_ = placement;
    duration_ = seconds;
    startedAt_ = time.unscaledTimeAsDouble();
    holdGame(true);
    // Shown during a frame or between frames, the ad is judged from the next frame on, so a
    // zero-length video still ends in a frame of its own.
    startFrame_ = time.frameCount();
}

void AdService::endFullScreen() {
    showing_ = Showing::None;
    placement_ = -1;
    duration_ = 0;
    holdGame(false);
}

// Start and end call this as a pair; any new way of closing an ad must go through endFullScreen()
// or the game stays held.
void AdService::holdGame(bool hold) {
    engine().time().setHeld(hold);
    engine().input().holdKeys(hold);
}

void AdService::update() {
    if (duplicate_ || showing_ == Showing::None) {
        return;
    }
    const Time& time = engine().time();
    // An ad started in frame 100 is first judged in frame 101.
    if (time.frameCount() <= startFrame_) {
        return;
    }
    // Reads the raw key because holdGame() keeps the ordinary keys back while an ad shows.
    if (showing_ == Showing::Rewarded && engine().input().rawKeyDown(Key::Back)) {
        SkipCurrentAd();
        return;
    }
    // Sums of 1/60 s frames fall a hair short of whole seconds.
    constexpr double kTolerance = 1e-9;
    // With a start at 10 and a duration of 3, a clock at 12.9999999999 already counts as the end.
    if (time.unscaledTimeAsDouble() - startedAt_ + kTolerance < duration_) {
        return;
    }
    // Copied first, because endFullScreen() clears both members.
    const Showing ended = showing_;
    const int placement = placement_;
    // Cleared before the reward goes out, so a listener may start the next video at once.
    endFullScreen();
    if (ended == Showing::Interstitial) {
        Log::info("ADS: interstitial " + placementText(placement) + " closed");
        return;
    }
    // In this mode the video runs its full length and then ends unrewarded. The check must precede
    // raise(), where a listener may start another video and replace videoOutcome_.
    if (videoOutcome_ == AdOutcomeMode::skip) {
        Log::info("ADS: rewarded video " + placementText(placement) + " skipped: no reward");
        return;
    }
    Log::info("ADS: rewarded video " + placementText(placement) + " completed");
    RewardedAdCompleted.raise();
}

}  // namespace platform
