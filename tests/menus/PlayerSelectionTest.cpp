// The rider carousel on its real scene, played as a player does: arrows, buy, ride, back, the
// free-coins offer with its rewarded video, and the keyboard.
#include "menus/MenuNavigator.h"
#include "menus/PlayerSelection.h"
#include "menus/SelectionFixture.h"
#include "platform/core/Log.h"

using game::PlayerSelection;
using platform::AdService;
using platform::Key;

namespace {

// The tests drive the screen through its buttons, its messages or the keys, then step frames,
// because the screen brings its riders, price and buttons up to date in its frame work.
// SelectCount is a static index from 0 while riders are numbered from 1: rider 3 is SelectCount 2
// and is stored as "Player3Buy". press() goes through the control, whereas sendMessage() calls the
// operation directly and so reaches values that the buttons would not allow. Rewards arrive
// through the static RewardedAdCompleted event, which the tests also raise by hand.
class PlayerSelectionTest : public test::SelectionFixture {
protected:
    // The coins are written before the scene loads so that its first frame already shows them. The
    // default of 0 is written too, replacing what an earlier visit in the same test left.
    void openScreen(int coins = 0) {
        setPref("CashPref", coins);
        open("PlayerSelection");
    }
    bool riderShown(int number) { return active("Showroom/Stand/Rider" + std::to_string(number)); }
    // A count of 1 next to riderShown() proves that the other three are hidden.
    int ridersShown() {
        int n = 0;
        for (int r = 1; r <= 4; ++r) {
            n += riderShown(r);
        }
        return n;
    }
};

TEST_F(PlayerSelectionTest, EntryShowsTheFreeFirstRiderAndReportsTheScreen) {
    // Left over as if from an earlier visit: the index is static, so loading the scene does not
    // clear it by itself.
    PlayerSelection::SelectCount = 3;
    e->time().setTimeScale(0);  // as a paused level leaves it
    openScreen(120);
    EXPECT_EQ(PlayerSelection::SelectCount, 0) << "every entry starts at rider 1";
    EXPECT_EQ(e->time().timeScale(), 1.0f);
    EXPECT_TRUE(riderShown(1));
    EXPECT_EQ(ridersShown(), 1);
    EXPECT_EQ(text("Canvas/Status/BuyText"), "Free");
    EXPECT_FALSE(interactable("Canvas/Buy"));
    EXPECT_TRUE(interactable("Canvas/Select"));
    EXPECT_FALSE(active("Canvas/Left"));
    EXPECT_TRUE(active("Canvas/Right"));
    EXPECT_EQ(text("Canvas/CoinPill/Count"), "120");
    EXPECT_EQ(eventCount("PlayerSelection_Screen_Opened"), 1);
    EXPECT_TRUE(e.logged("Coins: 120"));
}

TEST_F(PlayerSelectionTest, ArrowsStepThroughTheRidersAndStopAtTheEnds) {
    openScreen();
    auto* screen = find("PlayerSelection")->getComponent<PlayerSelection>();
    // The highest index, not the number of riders: four riders give 0 to 3.
    EXPECT_EQ(screen->maxSelectCount, 3);
    // Left on rider 1: the value goes below 0 and the next frame puts it back.
    e->sendMessage(*find("PlayerSelection"), "SelectionBtn", std::string("left"));
    // The message takes effect at once and the limit is applied only in a frame, so the value out
    // of range is visible until step().
    EXPECT_EQ(PlayerSelection::SelectCount, -1);
    e->step();
    EXPECT_EQ(PlayerSelection::SelectCount, 0);
    EXPECT_FALSE(active("Canvas/Left"));
    for (int rider = 2; rider <= 4; ++rider) {
        press("Canvas/Right");
        EXPECT_EQ(PlayerSelection::SelectCount, rider - 1);
        EXPECT_TRUE(riderShown(rider));
        EXPECT_EQ(ridersShown(), 1);
        EXPECT_TRUE(active("Canvas/Left"));
    }
    EXPECT_FALSE(active("Canvas/Right")) << "no right arrow on the last rider";
    e->sendMessage(*find("PlayerSelection"), "SelectionBtn", std::string("right"));
    e->step();
    EXPECT_EQ(PlayerSelection::SelectCount, 3);
    e->sendMessage(*find("PlayerSelection"), "SelectionBtn", std::string("up"));
    // No frame is needed: a move would show at once, as it did for "left" above.
    EXPECT_EQ(PlayerSelection::SelectCount, 3) << "only left and right move";
    press("Canvas/Left");
    EXPECT_EQ(PlayerSelection::SelectCount, 2);
    // Three presses to the right and one to the left make four; the direct messages may add to
    // that, hence "at least".
    EXPECT_GE(played("button"), 4) << "each arrow clicks";
}

TEST_F(PlayerSelectionTest, EachRiderIsBoughtOnceForItsPriceUnderItsOwnKey) {
    struct Case {
        int rider, price;
    };
    for (Case c : {Case{2, 1000}, Case{3, 2000}, Case{4, 3500}}) {
        SCOPED_TRACE("rider " + std::to_string(c.rider));
        // Loading the screen again puts the index back to rider 1, so the loop below needs rider -
        // 1 presses: two for rider 3.
        openScreen(c.price - 1);
        for (int i = 1; i < c.rider; ++i) {
            press("Canvas/Right");
        }
        EXPECT_EQ(text("Canvas/Status/BuyText"), std::to_string(c.price));
        EXPECT_FALSE(interactable("Canvas/Buy")) << "one coin short";
        EXPECT_FALSE(interactable("Canvas/Select")) << "a rider not bought cannot be ridden";
        EXPECT_TRUE(active("Canvas/Status/Locked"));
        EXPECT_TRUE(e.logged("Buy DeActive " + std::to_string(c.price)));
        EXPECT_TRUE(e.logged("Player " + std::to_string(c.rider) + " is not bought"));

        setPref("CashPref", c.price);
        e->step();
        EXPECT_TRUE(interactable("Canvas/Buy")) << "the coins are read every frame";
        EXPECT_TRUE(e.logged("Buy Active " + std::to_string(c.price)));
        press("Canvas/Buy");
        // The price is taken off exactly: 1000 coins less 1000 leave 0.
        EXPECT_EQ(pref("CashPref"), 0);
        EXPECT_EQ(pref("Player" + std::to_string(c.rider) + "Buy"), 1);
        EXPECT_EQ(text("Canvas/Status/BuyText"), "Bought");
        EXPECT_FALSE(interactable("Canvas/Buy"));
        EXPECT_TRUE(interactable("Canvas/Select"));
        EXPECT_TRUE(active("Canvas/Status/Owned"));
        EXPECT_TRUE(e.logged("Player " + std::to_string(c.rider) + " is bought"));
    }
    // The filter leaves riders 1 and 5: neither a visit nor another rider's purchase may write
    // their keys.
    for (int other = 1; other <= 5; ++other) {
        if (other != 2 && other != 3 && other != 4) {
            EXPECT_EQ(pref("Player" + std::to_string(other) + "Buy"), 0) << other;
        }
    }
}

TEST_F(PlayerSelectionTest, BuyIsEnabledOnlyWhileTheCoinsReachThePrice) {
    openScreen(1999);
    press("Canvas/Right");
    press("Canvas/Right");  // rider 3, 2000 coins
    // The coins go up and down across 2000, so the button must switch off again as well as on,
    // with 1999 and 2000 as the nearest values on each side.
    for (int coins : {1999, 2000, 5000, 1999, 0, 2000}) {
        setPref("CashPref", coins);
        e->step();
        EXPECT_EQ(interactable("Canvas/Buy"), coins >= 2000) << coins << " coins";
        // Coins alone do not make the rider rideable; that takes the purchase.
        EXPECT_FALSE(interactable("Canvas/Select"));
    }
    // The operation itself checks nothing: only the disabled control stands in the way.
    setPref("CashPref", 10);
    e->step();
    std::string error;
    EXPECT_FALSE(e->module<platform::UiModule>()->press("Canvas/Buy", error));
    e->sendMessage(*find("PlayerSelection"), "BuyButton");
    EXPECT_EQ(pref("CashPref"), -1990);
    EXPECT_EQ(pref("Player3Buy"), 1);
}

TEST_F(PlayerSelectionTest, TheFreeRiderIsMarkedBoughtUnderItsKeyWithoutCost) {
    openScreen(700);
    // Entry selects rider 1, whose price is 0, so the purchase writes the key and leaves the 700
    // coins alone.
    e->sendMessage(*find("PlayerSelection"), "BuyButton");
    EXPECT_EQ(pref("Player1Buy"), 1);
    EXPECT_EQ(pref("CashPref"), 700);
}

TEST_F(PlayerSelectionTest, RideLoadsTheNextScreenAndBackTheMainMenuEachReportingTheRider) {
    // Already bought, so that the ride button is enabled once rider 3 is reached.
    setPref("Player3Buy", 1);
    openScreen();
    press("Canvas/Right");
    press("Canvas/Right");
    press("Canvas/Select");
    EXPECT_EQ(sceneIndex(), 3) << "ChangeScene(2) loads build index 3, the mission selection";
    EXPECT_EQ(eventCount("PlayerSelection_PlayerNo_3_Selected"), 1);
    EXPECT_EQ(PlayerSelection::SelectCount, 2) << "the level reads the choice later";

    // Entering again sets the index back to 0, which is why the event below names rider 1 and not
    // 3.
    open("PlayerSelection");
    press("Canvas/Back");
    EXPECT_EQ(sceneIndex(), 1) << "back is ChangeScene(0): the main menu";
    EXPECT_EQ(eventCount("PlayerSelection_PlayerNo_1_Selected"), 1);
}

TEST_F(PlayerSelectionTest, TheRewardedVideoPaysThisScreensCoinsOnceWhileItIsEnabled) {
    // A video of no length ends within the few frames stepped after each press on Watch.
    AdService::rewardedSeconds = 0;
    openScreen(40);
    press("Canvas/Right");
    press("Canvas/AddCoins");
    EXPECT_TRUE(active("Canvas/EarnCoinPanel"));
    EXPECT_EQ(ridersShown(), 0) << "the panel hides the rider";
    frames(3);
    EXPECT_EQ(ridersShown(), 0) << "and the carousel leaves it hidden while the panel is up";
    press("Canvas/EarnCoinPanel/Card/Watch");
    frames(3);
    ASSERT_FALSE(AdService::requests().empty());
    EXPECT_EQ(AdService::requests().back().placement, 4);
    // 40 coins and the reward of 250.
    EXPECT_EQ(pref("CashPref"), 290);
    EXPECT_FALSE(active("Canvas/EarnCoinPanel"));
    EXPECT_TRUE(riderShown(2));

    // A skipped video pays nothing.
    AdService::setNextOutcome(platform::AdOutcomeMode::skip);
    press("Canvas/AddCoins");
    press("Canvas/EarnCoinPanel/Card/Watch");
    frames(3);
    EXPECT_EQ(pref("CashPref"), 290);
    press("Canvas/EarnCoinPanel/Card/Close");
    EXPECT_FALSE(active("Canvas/EarnCoinPanel"));
    EXPECT_TRUE(riderShown(2)) << "closing the panel brings the rider back";

    // A reward that arrives while the screen is switched off, or after it has gone, is not its.
    auto* screen = find("PlayerSelection")->getComponent<PlayerSelection>();
    screen->setEnabled(false);
    // The event calls its listeners at once, so the coins can be compared without stepping a
    // frame.
    AdService::RewardedAdCompleted.raise();
    EXPECT_EQ(pref("CashPref"), 290);
    screen->setEnabled(true);
    AdService::RewardedAdCompleted.raise();
    // Enabled again, the screen is paid once: 290 + 250 = 540. A second listener left over from
    // before would make it 790.
    EXPECT_EQ(pref("CashPref"), 540);
    press("Canvas/Back");
    AdService::RewardedAdCompleted.raise();
    EXPECT_EQ(pref("CashPref"), 540);
}

TEST_F(PlayerSelectionTest, WithoutAnAdServiceTheOfferAsksForNothing) {
    openScreen(10);
    // Checked first because the next line dereferences the result.
    ASSERT_NE(find("Services/AdService"), nullptr);
    find("Services/AdService")->setActive(false);
    e->sendMessage(*find("PlayerSelection"), "ShowRewardedVideo");
    EXPECT_TRUE(AdService::requests().empty());
}

TEST_F(PlayerSelectionTest, KeysAndAControllerMoveTheMenusFocusRingOverTheSameButtons) {
    openScreen(3000);
    auto* nav = find("Canvas")->getComponent<game::MenuNavigator>();
    ASSERT_NE(nav, nullptr);
    // Gives a printable name even when nothing has the focus. The navigator belongs to this
    // scene's Canvas, so this is called only until the last Enter leaves the scene.
    auto focus = [&] {
        platform::Button* b = nav->focused();
        return b != nullptr ? b->object().name() : std::string("(none)");
    };
    key(Key::Right);  // the first key shows the ring on the ride button
    EXPECT_EQ(focus(), "Select");
    key(Key::Up);
    EXPECT_EQ(focus(), "Right");
    // Enter and Space both press the focused arrow, taking the index from 0 to 2, which is rider
    // 3.
    key(Key::Enter);
    key(Key::Space);
    EXPECT_EQ(PlayerSelection::SelectCount, 2);
    key(Key::Down);  // ride is off for a rider not bought: the ring goes to buy
    EXPECT_EQ(focus(), "Buy");
    key(Key::Enter);
    EXPECT_EQ(pref("Player3Buy"), 1);
    // 3000 coins less rider 3's price of 2000.
    EXPECT_EQ(pref("CashPref"), 1000);
    EXPECT_TRUE(played("purchase"));
    // The ride button can take the ring again now that the rider is bought.
    key(Key::Right);
    EXPECT_EQ(focus(), "Select");
    key(Key::Enter);
    EXPECT_EQ(sceneIndex(), 3);
    EXPECT_EQ(eventCount("PlayerSelection_PlayerNo_3_Selected"), 1);
}

TEST_F(PlayerSelectionTest, WhileTheOfferIsOpenOnlyItsButtonsTakeTheKeys) {
    AdService::rewardedSeconds = 0;
    openScreen(0);
    press("Canvas/AddCoins");
    key(Key::Down);
    key(Key::Enter);  // the first choice under the offer: its video button
    frames(3);
    EXPECT_EQ(pref("CashPref"), 250);
    EXPECT_FALSE(active("Canvas/EarnCoinPanel"));
    EXPECT_TRUE(played("coin")) << "the menus' reward sound";
    // Still on this screen: Enter did not reach the ride button behind the panel.
    EXPECT_EQ(sceneIndex(), 2);
}

TEST_F(PlayerSelectionTest, ARiderWithoutAPriceIsReportedOnceAndCannotBeBought) {
    // Far more coins than any price, so a lack of coins cannot be what disables the buy button.
    openScreen(99999);
    auto* screen = find("PlayerSelection")->getComponent<PlayerSelection>();
    // Prices remain for indexes 0 and 1, so rider 3, at index 2, is the first without one.
    screen->prices.resize(2);
    std::size_t before = platform::Log::capturedTotal();
    press("Canvas/Right");
    press("Canvas/Right");
    // Several frames on the same rider, so that a report made every frame would be counted more
    // than once.
    frames(5);
    EXPECT_FALSE(interactable("Canvas/Buy"));
    int lines = 0;
    for (const auto& l : platform::Log::capturedSince(before)) {
        lines += l.text.find("has no price for rider 3") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
}

}  // namespace
