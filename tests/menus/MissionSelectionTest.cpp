// The mission selection on its real scene: the clamp of MissionOpen on entry, the opened
// missions, the choice, the unlock of all levels, the video offer and the ways back.
#include "menus/MenuFixture.h"

using game::MissionSelection;
using test::MenuFixture;

namespace {

using MissionSelectionTest = MenuFixture;

// Each test enters the screen with go("3"), presses controls by their canvas path, and reads back
// the stored values, the event log and the scene. The path built here for mission 2 is
// "Canvas/Missions/Card2/Mission2"; its "/Lock" child is checked and pressed on its own.
// MissionOpen has to be stored before go(), because the clamp runs on entry, while a change of
// coins is noticed on the next frame.
std::string mission(int n) {
    return "Canvas/Missions/Card" + std::to_string(n) + "/Mission" + std::to_string(n);
}

TEST_F(MissionSelectionTest, MissionOpenIsKeptWithinOneToFourOnEntry) {
    struct Case {
        int stored;  // -100: never written
        int kept;
    };
    // Both sides of the range are covered: -3 and 0 rise to 1, 7 falls to 4, and 2 and 4 stay. A
    // key never written also ends as 1.
    for (const Case& c :
         {Case{-100, 1}, Case{0, 1}, Case{-3, 1}, Case{2, 2}, Case{4, 4}, Case{7, 4}}) {
        SCOPED_TRACE(c.stored);
        // One engine serves all the cases, so the value kept by the case before has to go first.
        e->prefs().deleteKey("MissionOpen");
        if (c.stored != -100) {
            setPref("MissionOpen", c.stored);
        }
        // The event log grows over the entries, so each case compares with the count just before
        // its own.
        const int before = eventCount("MissionSelection_Screen_Opened");
        go("3");
        EXPECT_EQ(pref("MissionOpen"), c.kept);
        EXPECT_EQ(controller<MissionSelection>().MissionOpen, c.kept);
        EXPECT_EQ(eventCount("MissionSelection_Screen_Opened"), before + 1);
        // A mission shows either a usable button or its lock: with 2 kept, missions 1 and 2 can be
        // pressed and 3 and 4 are locked.
        for (int n = 1; n <= 4; ++n) {
            EXPECT_EQ(interactable(mission(n)), n <= c.kept) << "mission " << n;
            EXPECT_EQ(active(mission(n) + "/Lock"), n > c.kept) << "mission " << n;
        }
    }
}

TEST_F(MissionSelectionTest, ChoosingAMissionRemembersItAndOpensTheLevelSelection) {
    setPref("MissionOpen", 3);
    go("3");
    press(mission(2));
    EXPECT_EQ(MissionSelection::MissionSelect, 2);
    EXPECT_TRUE(e.logged("Mission2"));
    EXPECT_EQ(eventCount("MissionSelection_MissionNo_2_Selected"), 1);
    EXPECT_EQ(scene(), "LevelSelection");
    EXPECT_TRUE(played("button"));
}

TEST_F(MissionSelectionTest, ALockedMissionSaysWhatOpensIt) {
    // Nothing is stored beforehand, so entry opens mission 1 only and mission 3 is locked.
    go("3");
    press(mission(3) + "/Lock");
    EXPECT_EQ(scene(), "MissionSelection");
    EXPECT_EQ(text("Canvas/Toast/Note/Text"), "Win mission 2 to open mission 3");
    EXPECT_TRUE(played("locked"));
}

TEST_F(MissionSelectionTest, UnlockingAllLevelsIsBoughtOnlyWhileTheCoinsReachThePrice) {
    setPref("CashPref", 4999);
    go("3");
    EXPECT_EQ(text("Canvas/Coins/Count"), "Your Coins : 4999");
    press("Canvas/Buttons/UnlockAll");
    EXPECT_FALSE(pressable("Canvas/Unlock/Panel/Buy"));
    setPref("CashPref", 5000);
    // One frame is enough for the open panel to notice the 5000th coin; the scene is not entered
    // again.
    e->step();
    ASSERT_TRUE(pressable("Canvas/Unlock/Panel/Buy"));
    press("Canvas/Unlock/Panel/Buy");
    EXPECT_EQ(pref("CashPref"), 0);
    EXPECT_EQ(pref("MissionOpen"), 4);
    EXPECT_EQ(pref("LevelOpen"), 20);
    EXPECT_TRUE(e.logged("UnlockLevelsPressed"));
    EXPECT_EQ(eventCount("MissionSelection_UnlockAll_Purchased"), 1);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(interactable(mission(n))) << "open at once, mission " << n;
    }
    EXPECT_FALSE(active("Canvas/Buttons/UnlockAll")) << "nothing is left to unlock";
    EXPECT_TRUE(e.logged("unlock Level Deactive"));
}

TEST_F(MissionSelectionTest, AfterEveryLevelIsWonTheUnlockOfferStaysHidden) {
    // Both values are one past what the purchase writes (20 and 4), so the offer must stay hidden
    // for values above the full set too.
    setPref("LevelOpen", 21);
    setPref("MissionOpen", 5);
    go("3");
    EXPECT_EQ(pref("MissionOpen"), 4);
    EXPECT_FALSE(active("Canvas/Buttons/UnlockAll"));
}

TEST_F(MissionSelectionTest, BackReturnsToThePlayerSelectionAndTheBackKeyOnlyClicksHere) {
    go("3");
    key(platform::Key::Back);
    EXPECT_TRUE(played("button"));
    EXPECT_EQ(scene(), "MissionSelection") << "the Back key moves on Android only";
    press("Canvas/Buttons/Back");
    EXPECT_EQ(e->scenes().currentBuildIndex(), 2);
}

TEST_F(MissionSelectionTest, ANameThatDoesNotEndInItsNumberIsOneLineAndChangesNothing) {
    go("3");
    controller<MissionSelection>().ChangeScene("Missionx");
    // A scene change, had one been asked for, would get its frame here before the scene is
    // checked.
    e->step();
    EXPECT_EQ(scene(), "MissionSelection");
    EXPECT_FALSE(active("Canvas/Loading"));
    EXPECT_TRUE(
        e.logged("MENU: MissionSelection.ChangeScene: \"Missionx\" does not end in a "
                 "number"));
}

}  // namespace
