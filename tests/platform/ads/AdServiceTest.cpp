// The simulated ad network as the game's screens use it: shows by placement, the remove-ads
// key, rewarded videos ending in unscaled time, one full-screen ad at a time, and the one
// persistent ad object across scene loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/ads/AdService.h"
#include "platform/ads/AdTypes.h"
#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"

using platform::AdOutcomeMode;
using platform::AdRequest;
using platform::AdService;

namespace {

// Counts the reward notifications, and where and when each arrived.
class RewardCounter {
public:
    // The handler captures this object's address, so a counter must stay where it was built. It
    // also keeps a reference to the engine, so tests declare it after the engine and it is
    // destroyed first.
    explicit RewardCounter(platform::Engine& engine) : engine_(engine) {
        token_ = AdService::RewardedAdCompleted.subscribe([this] {
            ++count;
            // Once false it stays false, so one reward from another thread is not hidden by later
            // ones.
            onMainThread = onMainThread && std::this_thread::get_id() == mainThread_;
            lastFrame = engine_.time().frameCount();
        });
    }
    // The signal is static and outlives the counter. A handler left subscribed would be called on
    // a destroyed object by the next reward.
    ~RewardCounter() { AdService::RewardedAdCompleted.unsubscribe(token_); }

    int count = 0;
    bool onMainThread = true;
    std::uint64_t lastFrame = 0;

private:
    platform::Engine& engine_;
    // Taken when the counter is built, on the thread that runs the test and steps the engine.
    std::thread::id mainThread_ = std::this_thread::get_id();
    platform::Signal<>::Token token_ = 0;
};

// The ad settings and the request list are static and would pass from one test to the next, so
// they are reset on both sides of each test. Tests that loop over cases get no reset between them
// and set what they need themselves.
class AdServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::registerAdTypes();
        AdService::resetSettings();
        AdService::clearRequests();
    }
    void TearDown() override {
        AdService::resetSettings();
        AdService::clearRequests();
    }

    // There must be at least one request. The reference points into the static list, so it should
    // be used at once and not kept over another ad call.
    static const AdRequest& lastRequest() { return AdService::requests().back(); }
};

// Steps an exact number of frames, for checks where one frame more or less matters.
void frames(test::TestEngine& e, int n) {
    for (int i = 0; i < n; ++i) {
        e->step();
    }
}

TEST_F(AdServiceTest, RemoveAdsBlocksEveryShowAndHideAndIsReadAtEachCall) {
    test::TestEngine e;
    AdService& ads = AdService::ensure(*e);
    RewardCounter rewards(*e);
    // A banner is put up before the key is set, so that the blocked calls below have something
    // they could wrongly replace or hide.
    ads.ShowBannerAd(1);
    ASSERT_TRUE(ads.bannerVisible());

    e->prefs().setInt("RemoveAds", 1);
    struct Case {
        const char* kind;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"banner-show", [&] { ads.ShowBannerAd(2); }},
        {"banner-hide", [&] { ads.HideBannerAd(); }},
        {"interstitial", [&] { ads.ShowInterstitialAd(3); }},
        {"rewarded", [&] { ads.ShowRewardedAd(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A blocked call is still recorded: the list grows by one entry, with shown false.
        const std::size_t before = AdService::requests().size();
        c.call();
        ASSERT_EQ(AdService::requests().size(), before + 1);
        EXPECT_EQ(lastRequest().kind, c.kind);
        EXPECT_FALSE(lastRequest().shown);
        EXPECT_FALSE(ads.interstitialShowing() || ads.rewardedShowing());
        // The banner shown before the purchase is neither replaced nor hidden.
        EXPECT_TRUE(ads.bannerVisible());
        EXPECT_EQ(ads.bannerPlacement(), 1);
    }
    // Waits past the length of a video, so a reward from the blocked one would have arrived by
    // now.
    e->runFor(AdService::rewardedSeconds + 1);
    EXPECT_EQ(rewards.count, 0);

    // The key is read at each call, not remembered.
    e->prefs().setInt("RemoveAds", 0);
    ads.ShowRewardedAd(4);
    EXPECT_TRUE(lastRequest().shown);
    EXPECT_TRUE(ads.rewardedShowing());
}

TEST_F(AdServiceTest, RewardedVideoRewardsOnceOnTheMainThreadAfterItsUnscaledTime) {
    test::TestEngine e;
    AdService& ads = AdService::ensure(*e);
    RewardCounter rewards(*e);
    AdService::rewardedSeconds = 1;
    // A paused game: ads count real time all the same.
    e->time().setTimeScale(0);
    e->step();

    ads.ShowRewardedAd(4);
    ASSERT_TRUE(lastRequest().shown);
    EXPECT_EQ(lastRequest().placement, 4);
    // The ending is fixed when the video starts: this change is for the next one.
    AdService::setNextOutcome(AdOutcomeMode::skip);

    // At 60 frames a second, 59 frames leave one sixtieth of the one-second video, so the very
    // next step has to end it.
    frames(e, 59);
    EXPECT_EQ(rewards.count, 0);
    EXPECT_TRUE(ads.rewardedShowing());
    EXPECT_NEAR(ads.secondsLeft(), 1.0 / 60, 1e-6);
    // The count is read before the step, so the frame that pays the reward has the next number.
    const std::uint64_t due = e->time().frameCount() + 1;
    e->step();
    EXPECT_EQ(rewards.count, 1);
    EXPECT_TRUE(rewards.onMainThread);
    EXPECT_EQ(rewards.lastFrame, due);
    EXPECT_FALSE(ads.rewardedShowing());
    EXPECT_EQ(ads.secondsLeft(), 0);

    // Twice the length of the video, time enough for a second reward if the ending ran again.
    frames(e, 120);
    EXPECT_EQ(rewards.count, 1) << "one reward per video";

    // The outcome set during the first video applies from here on, so this one plays to its end
    // and pays nothing.
    ads.ShowRewardedAd(4);
    e->runFor(2);
    EXPECT_EQ(rewards.count, 1) << "the next video was set to be skipped";
}

TEST_F(AdServiceTest, SkippedAndFailedVideosNeverReward) {
    struct Case {
        const char* name;
        AdOutcomeMode mode;
        bool viewerSkipsHalfWay;
        bool shown;
    };
    // Three ways to get no reward: a video that runs but is set to be skipped, one that fails and
    // is recorded as not shown, and one set to complete that the viewer closes half way.
    const Case cases[] = {
        {"skip", AdOutcomeMode::skip, false, true},
        {"fail", AdOutcomeMode::fail, false, false},
        {"viewer closes a video set to complete", AdOutcomeMode::complete, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so no ad or service is carried over from the last.
        test::TestEngine e;
        AdService& ads = AdService::ensure(*e);
        RewardCounter rewards(*e);
        AdService::rewardedSeconds = 1;
        AdService::setNextOutcome(c.mode);
        ads.ShowRewardedAd(4);
        EXPECT_EQ(lastRequest().shown, c.shown);
        EXPECT_EQ(ads.rewardedShowing(), c.shown) << "a failed video never reaches the screen";
        e->runFor(0.5);
        if (c.viewerSkipsHalfWay) {
            ads.SkipCurrentAd();
            EXPECT_FALSE(ads.rewardedShowing());
        }
        // With the half second above this makes 2.5 s, well past the end of a one-second video, so
        // a late reward would be counted.
        e->runFor(2);
        EXPECT_EQ(rewards.count, 0);
        EXPECT_FALSE(ads.rewardedShowing());
    }
}

TEST_F(AdServiceTest, AShowWhileAFullScreenAdIsOnScreenIsIgnored) {
    test::TestEngine e;
    AdService& ads = AdService::ensure(*e);
    RewardCounter rewards(*e);
    // The two lengths differ and are set here, so the waits below can be worked out from them.
    AdService::interstitialSeconds = 2;
    AdService::rewardedSeconds = 1;

    ads.ShowInterstitialAd(5);
    ASSERT_TRUE(ads.interstitialShowing());
    ads.ShowRewardedAd(4);
    EXPECT_FALSE(lastRequest().shown);
    ads.ShowInterstitialAd(0);
    EXPECT_FALSE(lastRequest().shown);
    // The refused calls asked for placements 4 and 0; the interstitial on screen must keep its
    // own.
    EXPECT_EQ(ads.currentPlacement(), 5);
    // The banner strip is not a full-screen ad.
    ads.ShowBannerAd(1);
    EXPECT_TRUE(lastRequest().shown);

    // 1.9 s and then 2.1 s stand around the two-second interstitial. Only after it has gone can
    // the video start.
    e->runFor(1.9);
    EXPECT_TRUE(ads.interstitialShowing());
    e->runFor(0.2);
    EXPECT_FALSE(ads.interstitialShowing());

    ads.ShowRewardedAd(4);
    EXPECT_TRUE(lastRequest().shown);
    // The same rule seen from the other side: a running video refuses a second video and an
    // interstitial alike.
    ads.ShowRewardedAd(4);
    EXPECT_FALSE(lastRequest().shown);
    ads.ShowInterstitialAd(3);
    EXPECT_FALSE(lastRequest().shown);
    e->runFor(1.5);
    EXPECT_EQ(rewards.count, 1) << "the ignored second video pays nothing";
    EXPECT_TRUE(ads.bannerVisible());
}

TEST_F(AdServiceTest, AZeroSecondVideoEndsInTheFrameAfterItsShow) {
    // Asks for the video from its first update, which runs before the ad service's update.
    struct Asker : platform::Component {
        void update() override {
            if (!asked) {
                asked = true;
                AdService::find()->ShowRewardedAd(4);
            }
        }
        bool asked = false;
    };
    test::TestEngine e;
    // Created before the service, so that its update comes first and the video is asked for
    // earlier in the same frame in which the service then updates.
    e->world().createObject("Asker").addComponent<Asker>();
    AdService& ads = AdService::ensure(*e);
    RewardCounter rewards(*e);
    AdService::rewardedSeconds = 0;

    // The service updates right after the request, with no time left on the video. It must still
    // leave it on screen until the next frame, or the reward would come in the frame of the show.
    e->step();
    ASSERT_TRUE(ads.rewardedShowing());
    EXPECT_EQ(rewards.count, 0) << "not in the frame that showed it";
    e->step();
    EXPECT_EQ(rewards.count, 1);

    // Asked for outside a frame, the video ends in the next step, and the reward must not come
    // from inside the call itself.
    ads.ShowRewardedAd(4);  // between frames
    EXPECT_EQ(rewards.count, 1);
    e->step();
    EXPECT_EQ(rewards.count, 2);
}

TEST_F(AdServiceTest, TheFirstServicePersistsAndALaterSceneCopyRemovesItself) {
    test::TestEngine e;
    // Nothing exists until a scene or ensure() makes a service, and find() only looks.
    EXPECT_EQ(AdService::find(), nullptr);
    e.load("ads_menu");
    AdService* first = AdService::find();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&AdService::ensure(*e), first) << "ensure finds the scene's service";
    e->step();

    // The service came with the first scene, so only its staying alive across loads can make this
    // find the same pointer.
    e.load("second");
    EXPECT_EQ(AdService::find(), first);
    first->ShowBannerAd(1);

    // Loading this scene again brings its own service a second time, while the first is still
    // alive.
    e.load("ads_menu");
    ASSERT_NE(e->world().find("Menu"), nullptr) << "the rest of the scene loads";
    EXPECT_EQ(AdService::find(), first);
    // Until its destroy at the end of the frame, the copy hands calls to the first one.
    AdService* copy = nullptr;
    // The copy is already marked for removal, so it is looked for in the raw component lists of
    // the root objects.
    for (platform::SceneObject* root : e->world().roots()) {
        for (const auto& c : root->components()) {  // getComponent skips dying ones
            if (auto* a = dynamic_cast<AdService*>(c.get()); a != nullptr && a != first) {
                copy = a;
            }
        }
    }
    ASSERT_NE(copy, nullptr);
    // The banner was shown by the first service, so its going away proves that the copy passed the
    // call on.
    copy->HideBannerAd();
    EXPECT_FALSE(first->bannerVisible());

    // The end of this frame carries out the destroy, after which the first service must be the
    // only one left.
    e->step();
    EXPECT_EQ(e->world().findObjectsOfType<AdService>(true), std::vector<AdService*>{first});
    EXPECT_TRUE(first->object().keepAcrossScenes());
    EXPECT_TRUE(e.logged("ADS: a second AdService"));
}

// A second call gives back the same object, and two scene loads neither remove it nor add another.
TEST_F(AdServiceTest, EnsureMakesOnePersistentObjectNamedAdService) {
    test::TestEngine e;
    AdService& ads = AdService::ensure(*e);
    EXPECT_EQ(&AdService::ensure(*e), &ads);
    EXPECT_EQ(ads.object().name(), "AdService");
    EXPECT_EQ(AdService::find(), &ads);
    e.load("second");
    e.load("lifecycle");
    EXPECT_EQ(AdService::find(), &ads);
    EXPECT_EQ(e->world().findObjectsOfType<AdService>(true).size(), 1u);
}

TEST_F(AdServiceTest, OperationsAndSettingsAreReachableByName) {
    // Reading a value from text needs a context that can look up scene objects. The settings here
    // are numbers and an outcome name, so this one refuses every lookup with an error.
    struct NoObjects : platform::ValueContext {
        platform::SceneObject* findObject(std::string_view, std::string& error) override {
            error = "no objects here";
            return nullptr;
        }
    } context;
    test::TestEngine e;
    AdService& ads = AdService::ensure(*e);
    RewardCounter rewards(*e);

    auto setStatic = [&](const char* name, const char* text) {
        // Found by its full name in the type registry. A static field belongs to no object, which
        // is why its address is asked for with a null owner below.
        const platform::FieldDesc* field = platform::TypeRegistry::instance().findStatic(name);
        ASSERT_NE(field, nullptr) << name;
        std::string error;
        ASSERT_TRUE(field->codec->fromText(field->address(nullptr), text, context, error)) << error;
    };
    setStatic("AdService.outcome", "fail");
    EXPECT_EQ(AdService::outcome, AdOutcomeMode::fail);
    // Set back from fail, because a failed video would not be shown and the recorded list below
    // expects it to be.
    setStatic("AdService.outcome", "complete");
    setStatic("AdService.rewardedSeconds", "0.5");
    setStatic("AdService.interstitialSeconds", "1");
    EXPECT_EQ(AdService::interstitialSeconds, 1);

    platform::SceneObject& holder = ads.object();
    // The messages carry a truth value, a number or nothing at all, and each has to reach the
    // method of that name with its argument.
    EXPECT_EQ(e->sendMessage(holder, "InitializeAds", true), 1);
    EXPECT_TRUE(ads.initialized() && ads.consent());
    EXPECT_EQ(e->sendMessage(holder, "ShowBannerAd", 1), 1);
    EXPECT_EQ(e->sendMessage(holder, "ShowRewardedAd", 4), 1);
    // Half of the 0.5 s video, so it is still running when it is closed. Closing it frees the
    // screen, and the interstitial after it is accepted at once.
    e->runFor(0.25);
    EXPECT_EQ(e->sendMessage(holder, "SkipCurrentAd"), 1);
    EXPECT_EQ(e->sendMessage(holder, "ShowInterstitialAd", 3), 1);
    EXPECT_TRUE(ads.interstitialShowing());
    EXPECT_EQ(e->sendMessage(holder, "HideBannerAd"), 1);
    // The interstitial was set to one second, so it has ended when the last checks run.
    e->runFor(1);

    std::vector<std::string> kinds;
    for (const AdRequest& r : AdService::requests()) {
        // Each request becomes one line of text, marked when it was not shown, so the whole order
        // is compared at once. Requests without a placement carry -1, and closing a video adds no
        // entry.
        kinds.push_back(r.kind + " " + std::to_string(r.placement) + (r.shown ? "" : " (not)"));
    }
    EXPECT_EQ(kinds, (std::vector<std::string>{"initialize -1", "banner-show 1", "rewarded 4",
                                               "interstitial 3", "banner-hide -1"}));
    EXPECT_EQ(rewards.count, 0) << "closed by the viewer";
    EXPECT_FALSE(ads.interstitialShowing());
    EXPECT_FALSE(ads.bannerVisible());
}

}  // namespace
