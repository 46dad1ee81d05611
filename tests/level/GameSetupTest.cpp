// The level controller's rules on the real level scene: set-up, countdown, fail and success,
// rewards and opened progress.
#include "level/LevelFixture.h"

using game::GameSetup;
using test::LevelFixture;

TEST_F(LevelFixture, LevelStartSetsUpTheBriefing) {
    // Called without a mission, so startLevel works it out as (3 + 4) / 5 = 1. It also runs one
    // frame, so the checks below describe the scene after that first frame and before any press.
    startLevel(3);
    EXPECT_TRUE(active("Canvas/Briefing"));
    EXPECT_FALSE(active("Canvas/NativeAd"));
    EXPECT_FALSE(active("NativeAdCamera"));
    EXPECT_FALSE(active("Canvas/PauseButton")) << "the play screen waits for Play";
    EXPECT_EQ(text("Canvas/Briefing/Title"), "Level 3");
    EXPECT_EQ(text("Canvas/Briefing/Mission"),
              "Shoot on gangsters vehicle and kill them! avoid hitting objects");
    EXPECT_EQ(GameSetup::levelNo, 3);
    EXPECT_EQ(setup().maxTarget, 3);
    EXPECT_TRUE(GameSetup::pauseActive);
    EXPECT_TRUE(GameSetup::adShow);
    EXPECT_FALSE(setup().isTimeCount);
    EXPECT_TRUE(eventLogged("GamePlay_Screen_Opened"));
    EXPECT_TRUE(eventLogged("GamePlay_Level_3_Started"));
    EXPECT_TRUE(e.logged("Player Selected0"));
    // back() needs a non-empty list, so the test stops here if nothing was requested. startLevel
    // clears the list before each load, so the last entry comes from this level's own start.
    ASSERT_FALSE(platform::AdService::requests().empty());
    EXPECT_EQ(platform::AdService::requests().back().kind, "banner-hide");

    // The countdown waits for Play, which starts from the full time whatever passed before.
    e->runFor(2);
    // Two seconds of frames have gone by with the briefing open, and the clock still stands at
    // level 3's full limit.
    EXPECT_FLOAT_EQ(GameSetup::timePassed, 100);
    play();
    EXPECT_TRUE(active("Canvas/PauseButton"));
    EXPECT_FALSE(active("Canvas/Briefing"));
    EXPECT_FALSE(GameSetup::pauseActive);
    e->runFor(10);
    // play() runs a few frames of its own after the press, so the clock is slightly under 90 here;
    // the tolerance covers them.
    EXPECT_NEAR(GameSetup::timePassed, 90, 0.1);
    EXPECT_EQ(text("Canvas/Targets/Count"), "3");
}

TEST_F(LevelFixture, TimeLimitByLevel) {
    struct Case {
        int level;
        float limit;
    };
    // 90 stands for what the scene's designer set; only levels 1 to 15 replace it.
    for (Case c : {Case{1, 100}, Case{10, 100}, Case{11, 120}, Case{15, 120}, Case{16, 90},
                   Case{0, 90}, Case{-2, 90}, Case{21, 90}}) {
        // The first frame is held back so that maxTime can be overwritten before the controller
        // picks its limit. Mission 1 is passed outright because the derived number would be 0 for
        // levels 0 and -2: (0 + 4) / 5 and (-2 + 4) / 5 both come to 0.
        startLevel(c.level, 1, false);
        setup().maxTime = 90;
        e->step();
        EXPECT_FLOAT_EQ(setup().maxTime, c.limit) << "level " << c.level;
        EXPECT_FLOAT_EQ(GameSetup::timePassed, c.limit) << "level " << c.level;
    }
}

TEST_F(LevelFixture, QuotaMetWinsAfterThreeSecondsPaysAndOpensTheNextLevel) {
    startLevel(2);
    // Set after the load and before the win, since the reward is added to whatever is stored then:
    // 900 + 100 = 1000, which is also the lowest sum that earns the 30% line.
    setPref("CashPref", 900);
    setPref("LevelOpen", 2);
    play();
    killEnemies();
    e->step();  // the deaths
    e->step();  // the quota watch sees 3 of 3
    EXPECT_EQ(game::GamePlay::targetCount, 3);
    EXPECT_TRUE(e.logged("Finish"));
    EXPECT_TRUE(eventLogged("GamePlay_Level_2_Completed"));
    EXPECT_FALSE(active("Canvas/PauseButton")) << "the play screen is hidden during the delay";
    // 2.9 seconds and then 0.2 more bracket the three-second delay, so a panel that comes early
    // fails the first check and one that comes late fails the second.
    e->runFor(2.9);
    EXPECT_FALSE(active("Canvas/Success"));
    e->runFor(0.2);
    EXPECT_TRUE(active("Canvas/Success"));
    EXPECT_EQ(pref("CashPref"), 1000);
    EXPECT_EQ(pref("LevelOpen"), 3);
    EXPECT_EQ(text("Canvas/Success/Motivation"), "you are better than 30% users");
    EXPECT_EQ(text("Canvas/Success/Coins"), "1000");
    EXPECT_TRUE(GameSetup::pauseActive);
    // The panel stays up for another second of frames, so a reward paid on each frame would show
    // as more than 1000.
    e->runFor(1);
    EXPECT_EQ(pref("CashPref"), 1000) << "paid once";
}

TEST_F(LevelFixture, ASecondKillInTheSameFramePassesTheQuotaAndNeverWins) {
    startLevel(2, 1, false);
    // Must come before the first frame, which is why startLevel was told not to run one. The
    // scene's three cars then outnumber the quota by one.
    find("MainCamera")->getComponent<game::GamePlay>()->maxTarget = 2;
    e->step();
    play();
    killEnemies();  // three die in one frame: the count jumps from 0 to 3 past the quota of 2
    // Five seconds is well past the three-second success delay, so a win that was merely late
    // would have shown by now.
    e->runFor(5);
    EXPECT_EQ(game::GamePlay::targetCount, 3);
    EXPECT_FALSE(active("Canvas/Success"));
    EXPECT_FALSE(eventLogged("GamePlay_Level_2_Completed"));
    // The label shows the quota less the kills, with no floor at zero: 2 - 3 = -1.
    EXPECT_EQ(text("Canvas/Targets/Count"), "-1");
}

TEST_F(LevelFixture, RankingLadderBounds) {
    struct Case {
        int after;
        const char* line;
    };
    // The rows sit on both sides of the steps at 500 and 1000, and on the steps at 2000, 3000 and
    // 4000. 2000 gives 40% but 2999 already 50%, and 3000 gives 60% but 3999 already 70%, so there
    // is one more step inside each of those ranges, whose exact place these rows do not fix.
    const Case cases[] = {
        {100, "you are better than 10% users"},   {499, "you are better than 10% users"},
        {500, "you are better than 20% users"},   {999, "you are better than 20% users"},
        {1000, "you are better than 30% users"},  {1499, "you are better than 30% users"},
        {1999, "you are better than 30% users"},  {2000, "you are better than 40% users"},
        {2999, "you are better than 50% users"},  {3000, "you are better than 60% users"},
        {3999, "you are better than 70% users"},  {4000, "you are better than 80% users"},
        {25000, "you are better than 80% users"}, {-50, "you are better than 10% users"},
    };
    for (const Case& c : cases) {
        startLevel(4);
        // The line is chosen from the sum after the reward of 100, so each case starts 100 lower.
        // The row for 500 starts at 400, and the row for -50 starts at -150.
        setPref("CashPref", c.after - 100);
        play();
        // Raising the flag by hand skips the kills and the three-second delay, so a single step is
        // enough to reach the panel and the payment.
        GameSetup::isLevelFinish = true;
        e->step();
        EXPECT_EQ(pref("CashPref"), c.after);
        EXPECT_EQ(text("Canvas/Success/Motivation"), c.line) << c.after << " coins";
    }
}

TEST_F(LevelFixture, WinningOpensLevelsAndMissionsButNeverLowersThem) {
    struct Case {
        int level, levelOpen, missionOpen;
        int wantLevelOpen, wantMissionOpen;
    };
    // The stored values only go up. Level 3 with level 9 open would write 4 if it were not
    // compared first, and level 10 would open level 11 and mission 3, which are both open already.
    // Level 20 still writes 21 and 5, so there is no upper limit.
    const Case cases[] = {
        {5, 5, 1, 6, 2},     // the last level of mission 1 opens mission 2
        {6, 6, 2, 7, 2},     // an ordinary level leaves the missions alone
        {3, 9, 2, 9, 2},     // an old level changes nothing
        {10, 11, 3, 11, 3},  // the end of mission 2, with mission 3 already open
        {20, 20, 4, 21, 5},  // the very last level
    };
    for (const Case& c : cases) {
        startLevel(c.level);
        setPref("CashPref", 0);
        // Written on every pass, because preferences belong to the engine and not to the scene,
        // and the win before this one has changed them.
        setPref("LevelOpen", c.levelOpen);
        setPref("MissionOpen", c.missionOpen);
        play();
        GameSetup::isLevelFinish = true;
        e->step();
        EXPECT_EQ(pref("LevelOpen"), c.wantLevelOpen) << "level " << c.level;
        EXPECT_EQ(pref("MissionOpen"), c.wantMissionOpen) << "level " << c.level;
        EXPECT_EQ(pref("CashPref"), 100) << "an old level pays again";
    }
}

TEST_F(LevelFixture, AWaypointWinShowsSuccessNextFrameWithoutDelayOrCompletedEvent) {
    startLevel(7);
    play();
    GameSetup::isLevelFinish = true;  // the route walker reached its last point
    e->step();
    EXPECT_TRUE(active("Canvas/Success"));
    // The completed event and the "Finish" log line come with the kill quota, as the quota test
    // above shows; a win that arrives by the flag alone sends neither.
    EXPECT_FALSE(eventLogged("GamePlay_Level_7_Completed"));
    EXPECT_FALSE(e.logged("Finish"));
}

TEST_F(LevelFixture, TimeUpShowsTheTimeUpPanelOnceAndTheClockRunsOnBelowZero) {
    startLevel(1);
    play();
    // Level 1 has 100 seconds, so 99.9 and then 0.2 more bracket the moment the clock reaches
    // zero.
    e->runFor(99.9);
    EXPECT_FALSE(active("Canvas/TimeUp"));
    e->runFor(0.2);
    EXPECT_TRUE(active("Canvas/TimeUp"));
    EXPECT_FALSE(active("Canvas/PauseButton"));
    EXPECT_FALSE(GameSetup::adShow);
    EXPECT_FALSE(eventLogged("GamePlay_Level_1_Failed")) << "a time-up loss sends no _Failed";
    e->runFor(3);
    // About 100.1 seconds have run before these three, which puts the clock near -3.1. It keeps
    // falling after the loss, so code that reads timePassed must accept negative values.
    EXPECT_LT(GameSetup::timePassed, -2.9f);
    EXPECT_TRUE(active("Canvas/TimeUp"));
    EXPECT_FALSE(active("Canvas/GameOver"));
}

TEST_F(LevelFixture, TimeUpAndGameOverInOneFrameShowTheGameOverPanel) {
    startLevel(2);
    play();
    // Both causes are set between two frames, so the controller meets them in the same step and
    // has to choose one panel.
    GameSetup::timePassed = 0;
    GameSetup::gameOver = true;
    e->step();
    EXPECT_TRUE(active("Canvas/GameOver"));
    EXPECT_FALSE(active("Canvas/TimeUp"));
    EXPECT_FALSE(setup().typeDesc().findField("timeUp") == nullptr);
    // The field is reached by name through the type description: findField gives its entry and
    // address gives its place inside this controller. The cast needs it to be a bool, so renaming
    // or retyping timeUp means changing this test as well.
    bool timeUp = *static_cast<bool*>(setup().typeDesc().findField("timeUp")->address(&setup()));
    EXPECT_FALSE(timeUp);
}

TEST_F(LevelFixture, BackKeyPausesOnlyWhilePlayingOrOnAFailPanel) {
    // Press and release each get a frame of their own, so every call is a full key stroke and the
    // next one starts from a released key.
    auto back = [&] {
        e->input().queueKey(platform::Key::Back, true);
        e->step();
        e->input().queueKey(platform::Key::Back, false);
        e->step();
    };
    startLevel(2);
    back();
    EXPECT_FALSE(active("Canvas/Pause")) << "briefing";
    play();
    back();
    EXPECT_TRUE(active("Canvas/Pause")) << "playing";
    EXPECT_EQ(e->time().timeScale(), 0.0f);
    EXPECT_TRUE(eventLogged("GamePlay_Level_2_Paused"));
    press("Canvas/Pause/Resume");
    EXPECT_FALSE(active("Canvas/Pause"));
    EXPECT_EQ(e->time().timeScale(), 1.0f);
    back();
    back();
    EXPECT_TRUE(active("Canvas/Pause")) << "pressing Back again while paused does nothing";
    press("Canvas/Pause/Resume");

    // Emptying the clock by hand brings on the time-up in the next step, without running the full
    // limit.
    GameSetup::timePassed = 0;
    e->step();
    ASSERT_TRUE(active("Canvas/TimeUp"));
    back();
    EXPECT_TRUE(active("Canvas/Pause")) << "a fail panel leaves Back armed";
    EXPECT_TRUE(active("Canvas/TimeUp"));

    // A fresh load, because the pause and time-up panels are both still open from the part above.
    startLevel(2);
    play();
    GameSetup::isLevelFinish = true;
    e->step();
    back();
    EXPECT_FALSE(active("Canvas/Pause")) << "success panel";
}

TEST_F(LevelFixture, PauseStopsTimeAndShowsAnInterstitialUnlessAdsAreRemoved) {
    startLevel(3);
    play();
    press("Canvas/PauseButton");
    EXPECT_TRUE(active("Canvas/Pause"));
    EXPECT_FALSE(setup().isTimeCount);
    // Taken after the pause, so the five seconds that follow must leave it exactly as it is.
    float left = GameSetup::timePassed;
    e->runFor(5);
    EXPECT_FLOAT_EQ(GameSetup::timePassed, left);
    auto requests = platform::AdService::requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().kind, "interstitial");
    EXPECT_EQ(requests.back().placement, 3);
    EXPECT_TRUE(requests.back().shown);

    startLevel(3);
    // startLevel has emptied the request list, so the last entry checked below cannot be the
    // interstitial from the first half.
    setPref("RemoveAds", 1);
    play();
    press("Canvas/PauseButton");
    EXPECT_TRUE(active("Canvas/Pause"));
    EXPECT_FALSE(platform::AdService::requests().back().shown);
}

TEST_F(LevelFixture, TheChosenRiderWearsItsSkinAndAnUnknownRiderKeepsTheMaterial) {
    struct Case {
        int rider;
        const char* texture;
    };
    // The skin number is the rider's index plus one: 2 gives rider_3 and 0 gives rider_1. There is
    // no skin for 9 or -1, so those cases expect the texture the material already had.
    for (Case c : {Case{2, "skins/rider_3"}, Case{0, "skins/rider_1"}, Case{9, "skins/rider_1"},
                   Case{-1, "skins/rider_1"}}) {
        // The selection is made by hand and before the load, because startLevel would set the
        // rider to 0 and load the small scene instead of level1.
        game::LevelSelection::LevelSelect = 1;
        game::PlayerSelection::SelectCount = c.rider;
        e.load("level1");
        ASSERT_TRUE(setup().playerMaterial);
        EXPECT_EQ(setup().playerMaterial->mainTexture, c.texture) << "rider " << c.rider;
        EXPECT_TRUE(e.logged("Player Selected" + std::to_string(c.rider)));
        // Puts the texture back for the next case. The unknown riders expect to find rider_1
        // untouched, and a skin left on a material that outlives the scene would break that.
        setup().playerMaterial->mainTexture = "skins/rider_1";
    }
}
