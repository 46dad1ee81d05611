// The level panels' buttons: next level, restart, the coin and health buttons, and the revive by
// rewarded video.
#include "level/LevelFixture.h"

using game::GameSetup;
using game::LevelSelection;
using game::MissionSelection;
using test::LevelFixture;

namespace {

// Only raises the flag; the success panel comes with the next frame, so callers must step once
// before they press its Next button.
void winNow(LevelFixture&) {
    GameSetup::isLevelFinish = true;
}

}  // namespace

TEST_F(LevelFixture, NextLevelAdvancesTheSelectionAcrossMissions) {
    struct Case {
        int level, mission, wantLevel, wantMission;
    };
    // Levels come in fives: 5 and 20 end their missions, so the mission moves on with the level,
    // while 4 and 12 stay inside theirs. Level 20 leads to level 21 of mission 5, with no upper
    // limit.
    for (Case c : {Case{5, 1, 6, 2}, Case{4, 1, 5, 1}, Case{20, 4, 21, 5}, Case{12, 3, 13, 3}}) {
        startLevel(c.level, c.mission);
        // Set to true first, so that the check below proves that Next clears it.
        GameSetup::Nos_once = true;
        play();
        winNow(*this);
        e->step();
        press("Canvas/Success/Next");
        EXPECT_EQ(LevelSelection::LevelSelect, c.wantLevel) << "from level " << c.level;
        EXPECT_EQ(MissionSelection::MissionSelect, c.wantMission) << "from level " << c.level;
        EXPECT_FALSE(GameSetup::Nos_once);
        EXPECT_EQ(e->scenes().currentName(), "AnimationScene") << "next goes through the cut-scene";
    }
}

TEST_F(LevelFixture, RestartCountsLevelOneTriesAndLeavesFiveSecondsLater) {
    for (int level : {1, 2}) {
        startLevel(level);
        // The same start value for both levels: the restart makes it 5 on level 1 and must leave
        // it at 4 on level 2.
        setPref("Level1Check", 4);
        play();
        press("Canvas/PauseButton");
        press("Canvas/Pause/Restart");
        EXPECT_TRUE(active("Canvas/Loading"));
        EXPECT_EQ(e->time().timeScale(), 1.0f) << "a restart from the pause panel still runs";
        EXPECT_EQ(pref("Level1Check"), level == 1 ? 5 : 4) << "level " << level;
        // The five-second wait runs on game time, which the pause had stopped, so it can only pass
        // if the restart sets the time scale back to 1. 4.8 seconds and then at most 0.3 bracket
        // the change of scene.
        e->runFor(4.8);
        EXPECT_EQ(e->scenes().currentName(), "rules_level");
        EXPECT_TRUE(e.until([&] { return e->scenes().currentName() == "AnimationScene"; }, 0.3))
            << "the cut-scene comes five seconds after the press";
    }
    EXPECT_NE(std::find(platform::Log::consoleCaptured().begin(),
                        platform::Log::consoleCaptured().end(), "Level 1 is restarted 5 times"),
              platform::Log::consoleCaptured().end());
}

TEST_F(LevelFixture, MainMenuAndChangeSceneAskForThoseBuildIndices) {
    startLevel(2);
    play();
    press("Canvas/PauseButton");
    press("Canvas/Pause/MainMenu");
    EXPECT_EQ(e->scenes().currentBuildIndex(), 1);
    EXPECT_EQ(e->scenes().currentName(), "main");
    startLevel(2);
    // Called directly, without press and the frames it runs, so the step below is needed for the
    // load to happen.
    setup().ChangeScene(3);
    e->step();
    EXPECT_EQ(e->scenes().currentName(), "MissionSelection");
}

TEST_F(LevelFixture, CoinAndHealthButtonsHaveNoBounds) {
    startLevel(2);
    setPref("CashPref", 50);
    // Nothing checks the balance first: 50 - 80 is stored as -30.
    setup().CoinsDeduction(80);
    EXPECT_EQ(pref("CashPref"), -30);
    play();
    // Added on top of a full 100 and not capped at the maximum. The bar follows on the next frame
    // with 160 / 100 = 1.6.
    setup().HealthIncrement(60);
    EXPECT_FLOAT_EQ(health("Player").currentHealth, 160);
    e->step();
    EXPECT_FLOAT_EQ(find("Canvas/PlayerHealth/Fill")->getComponent<platform::Image>()->fillAmount,
                    1.6f);
}

TEST_F(LevelFixture, RewardedVideoOnTheTimeUpPanelRefillsTheClock) {
    startLevel(3);
    play();
    // Leaves a hundredth of a second on the clock, so the short run below takes it past zero by
    // itself.
    GameSetup::timePassed = 0.01f;
    e->runFor(0.1);
    ASSERT_TRUE(active("Canvas/TimeUp"));
    ASSERT_TRUE(find("Canvas/TimeUp/Revive")->getComponent<platform::Button>()->interactable);
    // Long enough to outlast the frames that press runs, so the panel can be checked both during
    // the video and after it.
    platform::AdService::rewardedSeconds = 1;
    press("Canvas/TimeUp/Revive");
    EXPECT_TRUE(active("Canvas/TimeUp")) << "the video is still running";
    e->runFor(1.1);
    EXPECT_FALSE(active("Canvas/TimeUp"));
    EXPECT_TRUE(active("Canvas/PauseButton")) << "the pause button is one of the play objects";
    // The clock returns to the level's full 100 seconds. Game time stands still during the video,
    // so only the short remainder of the run has been counted off.
    EXPECT_NEAR(GameSetup::timePassed, 100, 0.2);
    EXPECT_FALSE(find("Canvas/TimeUp/Revive")->getComponent<platform::Button>()->interactable);
    e->runFor(5);
    EXPECT_NEAR(GameSetup::timePassed, 95, 0.2) << "the countdown carries on";
}

TEST_F(LevelFixture, RewardedVideoOnTheGameOverPanelBringsTheRiderBack) {
    startLevel(2);
    play();
    // Takes health to -20, below zero, so the 100 checked later must be set outright by the revive
    // and not added.
    damage("Player", 120);
    e->step();
    EXPECT_FALSE(active("Player/Main/Player"));
    EXPECT_NE(e->world().findWithTag("Wreck"), nullptr);
    e->runFor(2.1);
    ASSERT_TRUE(active("Canvas/GameOver"));
    platform::AdService::rewardedSeconds = 0;
    press("Canvas/GameOver/Revive");
    e->step();
    EXPECT_FALSE(active("Canvas/GameOver"));
    EXPECT_TRUE(active("Player/Main/Player"));
    EXPECT_TRUE(active("Player/Main/Steer"));
    EXPECT_FLOAT_EQ(health("Player").currentHealth, 100);
    EXPECT_FALSE(health("Player").characterDead);
    EXPECT_FALSE(game::HealthManager::playerDead);
    EXPECT_FALSE(active("Player/Smoke"));
    // The wreck and the gameOver flag are checked one frame after the rider's return, which leaves
    // time for the wreck's removal to take effect.
    e->step();
    EXPECT_EQ(e->world().findWithTag("Wreck"), nullptr) << "the wreck is gone";
    EXPECT_FALSE(GameSetup::gameOver);
}

TEST_F(LevelFixture, SkippedFailedAndRemovedVideosReviveNobody) {
    for (auto mode : {platform::AdOutcomeMode::skip, platform::AdOutcomeMode::fail}) {
        startLevel(2);
        play();
        GameSetup::timePassed = 0;
        e->step();
        // The outcome has to be chosen before the press that starts the video. The one-second run
        // then outlasts the half-second video, so its result is in when the panel is checked.
        platform::AdService::setNextOutcome(mode);
        platform::AdService::rewardedSeconds = 0.5;
        press("Canvas/TimeUp/Revive");
        e->runFor(1);
        EXPECT_TRUE(active("Canvas/TimeUp"));
        EXPECT_FALSE(GameSetup::adShow);
    }
    startLevel(2);
    setPref("RemoveAds", 1);
    play();
    GameSetup::timePassed = 0;
    e->step();
    press("Canvas/TimeUp/Revive");
    // Long enough for a late revive to show; the panel must still be there at the end.
    e->runFor(6);
    EXPECT_TRUE(active("Canvas/TimeUp")) << "with ads removed the button shows nothing";
}

TEST_F(LevelFixture, DeathDuringTheSuccessDelayShowsGameOverThenAVideoShowsSuccess) {
    startLevel(4);
    setPref("CashPref", 0);
    play();
    // The kills start the three-second wait for success, and the rider's death two frames later
    // starts the two-second wait for game over, so the loss gets there first.
    killEnemies();
    e->step();
    e->step();
    ASSERT_TRUE(e.logged("Finish"));
    damage("Player", 200);
    e->runFor(2.5);
    EXPECT_TRUE(active("Canvas/GameOver"));
    // 3.5 seconds have now passed since the quota was met, so the success panel would be up if the
    // loss had not taken its place. No reward has been paid either.
    e->runFor(1);
    EXPECT_FALSE(active("Canvas/Success")) << "the latch is taken";
    EXPECT_EQ(pref("CashPref"), 0);
    platform::AdService::rewardedSeconds = 0;
    press("Canvas/GameOver/Revive");
    e->step();
    EXPECT_TRUE(active("Canvas/Success")) << "the revive re-arms the success rule";
    EXPECT_EQ(pref("CashPref"), 100);
}

TEST_F(LevelFixture, RewardedVideoLoadedMakesReviveButtonsInteractableAgain) {
    startLevel(2);
    for (const char* b : {"Canvas/TimeUp/Revive", "Canvas/GameOver/Revive"}) {
        // Switched off by hand, the state a used revive leaves its button in, so that the call
        // below has something to undo.
        find(b)->getComponent<platform::Button>()->interactable = false;
    }
    setup().RewardedVideoLoaded();
    for (const char* b : {"Canvas/TimeUp/Revive", "Canvas/GameOver/Revive"}) {
        EXPECT_TRUE(find(b)->getComponent<platform::Button>()->interactable);
    }
    setup().ButtonCheck();
    EXPECT_TRUE(e.logged("Button Pressed"));
}

TEST_F(LevelFixture, HowToPlayFreezesTimeAndItsCloseButtonHidesIt) {
    startLevel(2);
    play();
    float before = GameSetup::timePassed;
    press("Canvas/PauseButton");
    // Opened on top of the pause, when the time scale is already 0. Closing it does not restart
    // the clock, so Resume is still needed before the time can fall.
    press("Canvas/Pause/HowToPlay");
    EXPECT_TRUE(active("Canvas/HowToPlay"));
    EXPECT_EQ(e->time().timeScale(), 0.0f);
    press("Canvas/HowToPlay/Close");
    EXPECT_FALSE(active("Canvas/HowToPlay"));
    press("Canvas/Pause/Resume");
    e->runFor(1);
    EXPECT_LT(GameSetup::timePassed, before);
}
