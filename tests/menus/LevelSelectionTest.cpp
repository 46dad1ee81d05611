// The level selection on its real scene and the cut-scene behind "AnimationScene": the
// clamp of LevelOpen on entry, which levels of the chosen mission are open, the level position
// the loader turns the choice into, the video that opens one more level, and the ways out.
#include "menus/MenuFixture.h"

using game::LevelSelection;
using game::MissionSelection;
using test::MenuFixture;

namespace {

using LevelSelectionTest = MenuFixture;

// Gives the path of a level's control by its place within the chosen mission, 1 to 5, not by its
// number in the game: level(3) is "Canvas/Levels/Tile3/Level3" in every mission.
std::string level(int n) {
    return "Canvas/Levels/Tile" + std::to_string(n) + "/Level" + std::to_string(n);
}

TEST_F(LevelSelectionTest, LevelOpenIsKeptWithinOneTo25OnEntry) {
    struct Case {
        int stored;
        int kept;
    };
    // 0 and -2 rise to 1 and 30 drops to 25, while 24 and 25 pass unchanged and so fix the upper
    // edge.
    for (const Case& c :
         {Case{0, 1}, Case{-2, 1}, Case{7, 7}, Case{24, 24}, Case{25, 25}, Case{30, 25}}) {
        setPref("LevelOpen", c.stored);
        go("4");
        // The corrected number has to reach both the pref and the controller's field. Checking one
        // would miss a case where they drift apart.
        EXPECT_EQ(pref("LevelOpen"), c.kept) << c.stored;
        EXPECT_EQ(controller<LevelSelection>().levelOpen, c.kept) << c.stored;
    }
    // The line carries 30, the number as it was stored, not the 25 that is kept.
    EXPECT_TRUE(e.logged("Open LevelOpen Level: 30"));
    // One opening for each of the six cases, as the event log is not emptied between them.
    EXPECT_EQ(eventCount("LevelSelection_Screen_Opened"), 6);
}

TEST_F(LevelSelectionTest, TheLevelsOfTheChosenMissionOpenUpToLevelOpen) {
    struct Case {
        int mission;
        int levelOpen;  // -1: never written (a first run)
        int open;       // how many of the five are open
    };
    // The count is LevelOpen - 5 * (mission - 1), held within 0 to 5. Mission 2 with 7 gives 7 - 5
    // = 2, mission 1 with 12 is cut to 5, and mission 4 with 14 gives 14 - 15 = -1, so none is
    // open.
    for (const Case& c : {Case{1, -1, 1}, Case{2, 7, 2}, Case{1, 12, 5}, Case{3, 13, 3},
                          Case{4, 20, 5}, Case{4, 14, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "mission " << c.mission << ", LevelOpen " << c.levelOpen);
        // Without this the value of the previous case would remain, and a case marked -1 would not
        // be a first run.
        e->prefs().deleteKey("LevelOpen");
        if (c.levelOpen >= 0) {
            setPref("LevelOpen", c.levelOpen);
        }
        // The mission is set before the scene loads, because the screen lays out its five controls
        // for it on entry.
        MissionSelection::MissionSelect = c.mission;
        go("4");
        for (int n = 1; n <= 5; ++n) {
            EXPECT_EQ(interactable(level(n)), n <= c.open) << "level " << n;
            EXPECT_EQ(active(level(n) + "/Lock"), n > c.open) << "the lock of level " << n;
            // Control 2 of mission 3 has to read 5 * 2 + 2 = 12.
            EXPECT_EQ(text("Canvas/Levels/Tile" + std::to_string(n) + "/Number"),
                      std::to_string(5 * (c.mission - 1) + n))
                << "each control shows its level's number in the game";
        }
    }
}

TEST_F(LevelSelectionTest, ChoosingALevelFixesTheGlobalNumberAndTheLoaderPlaysItsPosition) {
    struct Case {
        int mission;
        int control;  // the level's number within the mission
        int global;
        const char* scene;
    };
    // The number in the game is 5 * (mission - 1) + control, and the loader takes the mission's
    // share off again: mission 3, control 3 is level 13, and 13 - 10 = 3 picks "level3".
    for (const Case& c : {Case{1, 1, 1, "level1"}, Case{3, 3, 13, "level3"},
                          Case{2, 2, 7, "level2"}, Case{4, 5, 20, "level5"}}) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission << " level " << c.control);
        // 20 is the last level of mission 4, so every control pressed in these cases is open.
        setPref("LevelOpen", 20);
        MissionSelection::MissionSelect = c.mission;
        // Set to true so that the false expected below must come from choosing the level.
        game::GameSetup::Nos_once = true;
        go("4");
        press(level(c.control));
        EXPECT_EQ(LevelSelection::LevelSelect, c.global);
        EXPECT_EQ(eventCount("LevelSelection_LevelNo_" + std::to_string(c.global) + "_Selected"),
                  1);
        EXPECT_TRUE(e.logged("Level Slected" + std::to_string(c.global)));
        EXPECT_FALSE(game::GameSetup::Nos_once);
        EXPECT_EQ(scene(), "AnimationScene");
        // The robbers' walk and the chase come first.
        EXPECT_TRUE(e.until([&] { return scene() == c.scene; }, 12)) << "now in " << scene();
    }
}

TEST_F(LevelSelectionTest, TheLoaderSetsTimeGoingAgainWhenEnteredFromAPausedLevel) {
    LevelSelection::LevelSelect = 3;
    MissionSelection::MissionSelect = 1;
    // Time is stopped before the load, as a paused level would leave it. Reaching level3
    // afterwards shows that the cut-scene really runs.
    e->time().setTimeScale(0);
    go("AnimationScene");
    EXPECT_EQ(e->time().timeScale(), 1.0f);
    EXPECT_TRUE(e.until([&] { return scene() == "level3"; }, 12));
}

TEST_F(LevelSelectionTest, APositionWithNoLevelSceneIsOneLineAndTheLoaderWaits) {
    // In mission 1 nothing is taken off, so 9 stays 9, past the five positions that a mission has.
    LevelSelection::LevelSelect = 9;
    MissionSelection::MissionSelect = 1;  // position 9
    go("AnimationScene");
    e->runFor(1);
    EXPECT_EQ(scene(), "AnimationScene");
    EXPECT_TRUE(e.logged("no scene named \"level9\""));
}

TEST_F(LevelSelectionTest, TheVideoOpensTheNextLevelAtOnceAndHidesItsOffer) {
    // With 7, mission 2 has levels 6 and 7 open. Its third control is level 8, which stays shut
    // until the video raises LevelOpen by one.
    setPref("LevelOpen", 7);
    MissionSelection::MissionSelect = 2;
    go("4");
    EXPECT_FALSE(interactable(level(3)));
    press("Canvas/Buttons/WatchVideo");
    EXPECT_EQ(adCalls("rewarded").back().placement, 4);
    // The checks below wait until the ad has closed and a further frame has run, so they see the
    // screen after the reward.
    waitOutAds();
    EXPECT_EQ(pref("LevelOpen"), 8);
    EXPECT_TRUE(interactable(level(3)));
    EXPECT_FALSE(active("Canvas/Buttons/WatchVideo"));
    EXPECT_TRUE(played("unlock"));
}

TEST_F(LevelSelectionTest, BackTheGunsAndTheBackKey) {
    go("4");
    key(platform::Key::Back);
    EXPECT_EQ(scene(), "LevelSelection") << "only a click off Android";
    press("Canvas/Buttons/Guns");
    EXPECT_EQ(scene(), "GunSelection");
    press("Canvas/Back");
    EXPECT_EQ(scene(), "LevelSelection") << "the gun selection's back is the scene before it";
    press("Canvas/Buttons/Back");
    EXPECT_EQ(scene(), "MissionSelection");
}

}  // namespace
