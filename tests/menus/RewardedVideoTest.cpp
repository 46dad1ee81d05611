// A completed rewarded video pays what the screen on show offers, once per video, and only
// while that screen is enabled; a skipped or failed one, or one after the ads were removed,
// pays nothing.
#include "menus/MenuFixture.h"

using test::MenuFixture;

namespace {

using RewardedVideoTest = MenuFixture;

TEST_F(RewardedVideoTest, EachScreenPaysItsOwnRewardOncePerVideo) {
    setPref("CashPref", 100);
    setPref("LevelOpen", 3);
    go("1");
    press("Canvas/Main/Offers/FreeCoins");
    waitOutAds();
    EXPECT_EQ(pref("CashPref"), 350) << "the main menu pays 250 coins";
    EXPECT_FALSE(active("Canvas/Main/Offers/FreeCoins")) << "the offer is taken";
    EXPECT_TRUE(played("coin"));

    go("3");
    press("Canvas/Buttons/FreeCoins");
    waitOutAds();
    EXPECT_EQ(pref("CashPref"), 600) << "the mission selection pays, the main menu is gone";
    EXPECT_FALSE(active("Canvas/Buttons/FreeCoins"));

    game::MissionSelection::MissionSelect = 1;
    go("4");
    press("Canvas/Buttons/WatchVideo");
    waitOutAds();
    EXPECT_EQ(pref("LevelOpen"), 4) << "the level selection opens a level";
    EXPECT_EQ(pref("CashPref"), 600) << "and pays no coins";

    // Whoever asked for the video, the screen on show pays for it, once per video.
    platform::AdService::RewardedAdCompleted.raise();
    platform::AdService::RewardedAdCompleted.raise();
    EXPECT_EQ(pref("LevelOpen"), 6);
}

TEST_F(RewardedVideoTest, ADisabledScreenIsNotPaid) {
    setPref("CashPref", 0);
    go("3");
    controller<game::MissionSelection>().setEnabled(false);
    platform::AdService::RewardedAdCompleted.raise();
    EXPECT_EQ(pref("CashPref"), 0);
    controller<game::MissionSelection>().setEnabled(true);
    platform::AdService::RewardedAdCompleted.raise();
    EXPECT_EQ(pref("CashPref"), 250);
}

TEST_F(RewardedVideoTest, SkippedFailedAndRemovedVideosPayNothing) {
    setPref("CashPref", 0);
    go("1");
    for (platform::AdOutcomeMode mode :
         {platform::AdOutcomeMode::skip, platform::AdOutcomeMode::fail}) {
        platform::AdService::setNextOutcome(mode);
        press("Canvas/Main/Offers/FreeCoins");
        waitOutAds();
        EXPECT_EQ(pref("CashPref"), 0);
        EXPECT_TRUE(active("Canvas/Main/Offers/FreeCoins")) << "the offer stays";
    }
    platform::AdService::setNextOutcome(platform::AdOutcomeMode::complete);
    setPref("RemoveAds", 1);
    press("Canvas/Main/Offers/FreeCoins");
    waitOutAds();
    EXPECT_EQ(pref("CashPref"), 0) << "no videos once the ads are removed";
    EXPECT_FALSE(adCalls("rewarded").back().shown);
}

}  // namespace
