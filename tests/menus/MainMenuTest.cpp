// The main menu on its real scene: the coin texts, the ad-free purchase, the coin buttons, the
// exit question on Back, the bonus levels, the music player that lives on, play, and the links.
#include <filesystem>
#include <fstream>

#include "menus/LinkSettings.h"
#include "menus/MenuFixture.h"
#include "platform/system/OpenAddress.h"

using game::MainMenu;
using test::MenuFixture;

namespace {

// Runs the menu with the opening of web addresses diverted, so that pressing a link only records
// where it would have gone. Most tests store prefs, enter scene 1, press buttons by path, and then
// check prefs, ad requests, events and the current scene.
class MainMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        // The hook takes the place of the real opener. The address is the last element of the list
        // it is given, and returning true reports that it was opened.
        previousHook_ = platform::setOpenAddressHook([this](const std::vector<std::string>& c) {
            opened.push_back(c.back());
            return true;
        });
    }
    // The hook captures this fixture, so the former one must be back in place before the fixture
    // is destroyed.
    void TearDown() override { platform::setOpenAddressHook(previousHook_); }

    MainMenu& menu() { return controller<MainMenu>(); }

    std::vector<std::string> opened;

private:
    platform::OpenAddressHook previousHook_;
};

TEST_F(MainMenuTest, ShowsTheCoinsAndTheBannerAndReportsItsOpening) {
    setPref("CashPref", 1234);
    go("1");
    EXPECT_EQ(text("Canvas/Coins/Count"), "\t1234");
    EXPECT_EQ(text("Canvas/RemoveAds/Panel/Balance"), "Your Coins : 1234");
    EXPECT_EQ(eventCount("MainMenu_Screen_Opened"), 1);
    // Calling back on an empty list would be undefined, so an absent request has to stop the test
    // here.
    ASSERT_FALSE(adCalls("banner-show").empty());
    EXPECT_EQ(adCalls("banner-show").back().placement, 1);
    // The pref changes while the menu is open. One frame without a reload must be enough for the
    // text to follow.
    setPref("CashPref", 99);
    e->step();
    EXPECT_EQ(text("Canvas/Coins/Count"), "\t99") << "read every frame";
}

TEST_F(MainMenuTest, AdsCanBeRemovedOnlyWhileTheCoinsReachThePrice) {
    // The price is 8000. 7999 and 8000 test both sides of it.
    setPref("CashPref", 7999);
    go("1");
    press("Canvas/Main/Offers/RemoveAdsBtn");
    EXPECT_TRUE(active("Canvas/RemoveAds"));
    EXPECT_FALSE(pressable("Canvas/RemoveAds/Panel/Buy")) << "one coin short";
    setPref("CashPref", 8000);
    // The Buy button follows the coins only when a frame runs, so it would still be shut without
    // this step.
    e->step();
    ASSERT_TRUE(pressable("Canvas/RemoveAds/Panel/Buy")) << "exactly the price";
    press("Canvas/RemoveAds/Panel/Buy");
    // The price is taken from the coins: 8000 - 8000 = 0.
    EXPECT_EQ(pref("CashPref"), 0);
    EXPECT_EQ(pref("RemoveAds"), 1);
    EXPECT_EQ(eventCount("MainMenu_RemoveAds_Purchased"), 1);
    EXPECT_FALSE(active("Canvas/RemoveAds"));
    EXPECT_FALSE(active("Canvas/Main/Offers/RemoveAdsBtn"));
    EXPECT_FALSE(interactable("Canvas/RemoveAds/Panel/Buy")) << "disabled again the next frame";
    EXPECT_TRUE(played("purchase"));

    // On the next visit the offer is gone from the start, and no ad shows any more.
    platform::AdService::clearRequests();
    go("1");
    EXPECT_FALSE(active("Canvas/Main/Offers/RemoveAdsBtn"));
    // The log was emptied before this visit, so the first entry belongs to it. The banner is still
    // requested, but the request is marked as not shown.
    EXPECT_FALSE(adCalls("banner-show").front().shown);
}

TEST_F(MainMenuTest, TheCoinButtonsChangeByAThousandAndNeverGoBelowZero) {
    go("1");
    struct Case {
        int before;
        const char* sign;
        int after;
    };
    // "-" takes 1000 and stops at 0, so 500 becomes 0 and 1500 becomes 500, while "+" turns 200
    // into 1200. An unknown sign changes no amount, yet the floor still applies: -300 becomes 0
    // and 40 stays 40.
    for (const Case& c : {Case{500, "-", 0}, Case{1500, "-", 500}, Case{200, "+", 1200},
                          Case{-300, "?", 0}, Case{40, "x", 40}}) {
        setPref("CashPref", c.before);
        menu().CoinsAlteration(c.sign);
        EXPECT_EQ(pref("CashPref"), c.after) << c.before << " " << c.sign;
    }
}

TEST_F(MainMenuTest, BackOpensTheExitQuestionOnceAndNoClosesIt) {
    go("1");
    key(platform::Key::Back);
    EXPECT_TRUE(active("Canvas/Exit"));
    EXPECT_TRUE(menu().exitActive);
    // Back is pressed again while the question is open. Neither a second ad nor a second event may
    // follow.
    key(platform::Key::Back);
    EXPECT_EQ(adCalls("interstitial").size(), 1u);
    EXPECT_EQ(adCalls("interstitial").front().placement, 0);
    EXPECT_EQ(eventCount("MainMenu_Exit_DLG_Opened"), 1);
    press("Canvas/Exit/Panel/No");
    EXPECT_FALSE(active("Canvas/Exit"));
    EXPECT_FALSE(menu().exitActive);
    EXPECT_TRUE(active("Canvas/Main"));
    key(platform::Key::Back);
    EXPECT_TRUE(active("Canvas/Exit")) << "it opens again";
    // Two events for three presses of Back: only those that opened the question count.
    EXPECT_EQ(eventCount("MainMenu_Exit_DLG_Opened"), 2);
    press("Canvas/Exit/Panel/Yes");
    // Yes only raises a request to quit. The engine goes on, so the test can read it.
    EXPECT_TRUE(e->quitRequested());
}

TEST_F(MainMenuTest, TheBonusLevelsOpenWithTheKeyAndKeepTheLayoutOtherwise) {
    struct Case {
        int key;  // -1: never written
        int levelOpen;
        bool open;
    };
    // A stored 1 opens the levels even with LevelOpen 0. A stored 2 keeps them shut even with
    // LevelOpen 30. With nothing stored, LevelOpen decides: 1 is not enough, 6 is.
    for (const Case& c :
         {Case{-1, 1, false}, Case{2, 30, false}, Case{1, 0, true}, Case{-1, 6, true}}) {
        SCOPED_TRACE(testing::Message()
                     << "bonus_unlock " << c.key << ", LevelOpen " << c.levelOpen);
        // Each case must start without the key, since the menu may write it itself, as the check
        // after the loop shows.
        e->prefs().deleteKey("bonus_unlock");
        if (c.key >= 0) {
            setPref("bonus_unlock", c.key);
        }
        setPref("LevelOpen", c.levelOpen);
        go("1");
        press("Canvas/Main/Offers/BonusBtn");
        for (const char* tile :
             {"Canvas/Bonus/Panel/Bonus1/Play", "Canvas/Bonus/Panel/Bonus2/Play"}) {
            EXPECT_EQ(interactable(tile), c.open);
            EXPECT_EQ(active(std::string(tile) + "/Lock"), !c.open);
        }
        EXPECT_EQ(active("Canvas/Bonus/Panel/Stuff"), !c.open);
        if (!c.open) {
            // The lock takes the press in place of the tile, which is not interactable in this
            // state.
            press("Canvas/Bonus/Panel/Bonus1/Play/Lock");
            EXPECT_TRUE(active("Canvas/Toast/Note")) << "a touch on the lock says why";
            EXPECT_EQ(text("Canvas/Toast/Note/Text"), "Win mission 1 to open the bonus levels");
        }
    }
    // The last case removed the key and set LevelOpen to 6, so this 1 can only have been written
    // by the menu.
    EXPECT_EQ(pref("bonus_unlock"), 1) << "opened by the win of mission 1, for good";
}

TEST_F(MainMenuTest, ABonusLevelLoadsDirectlyAsLevelOfMissionOne) {
    setPref("bonus_unlock", 1);
    go("1");
    press("Canvas/Main/Offers/BonusBtn");
    press("Canvas/Bonus/Panel/Bonus2/Play");
    // The loader does not run on this path, so the button itself has to set both the level and the
    // mission before the scene opens.
    EXPECT_EQ(game::LevelSelection::LevelSelect, 2);
    EXPECT_EQ(game::MissionSelection::MissionSelect, 1);
    EXPECT_EQ(scene(), "Level2") << "its own scene, no cut-scene";
    // Play sets this flag to true. Starting a bonus level leaves it false.
    EXPECT_FALSE(game::MainMenu::isBackToMainMenu);
}

TEST_F(MainMenuTest, PlayMovesOnAndShowsABreakAfterAskingForTheNextScene) {
    go("1");
    press("Canvas/Main/Play");
    EXPECT_TRUE(MainMenu::isBackToMainMenu);
    EXPECT_EQ(e->scenes().currentBuildIndex(), 2) << "the player selection";
    ASSERT_EQ(adCalls("interstitial").size(), 1u);
    EXPECT_EQ(adCalls("interstitial").front().placement, 5);
}

TEST_F(MainMenuTest, BeginOpensTheLevelSelectionUnderItsOtherSpelling) {
    go("1");
    // Called directly instead of through a button. The frame after it lets the requested scene
    // load.
    menu().begin();
    e->step();
    EXPECT_EQ(scene(), "LevelSelection");
}

TEST_F(MainMenuTest, OneMusicPlayerSurvivesTheWayBackFromALevel) {
    auto players = [&] {
        int n = 0;
        for (auto* s : e->world().findObjectsOfType<platform::AudioSource>(true)) {
            // A player already marked for destruction can still be found in the world, so it is
            // left out of the count.
            n += s->object().name() == "BackgroundMusic" && !s->object().destroyRequested();
        }
        return n;
    };
    go("1");
    EXPECT_EQ(players(), 1);
    press("Canvas/Main/Play");
    EXPECT_EQ(players(), 1) << "it plays on in the next scene";
    go("level1");
    // The menu is loaded by its build index from inside a running level, and the count is taken
    // two frames later, when the surplus player must be gone.
    e->scenes().loadScene(1);
    e->step();
    e->step();
    EXPECT_EQ(players(), 1) << "the new menu's player stays, the old one goes";
    // Entering the menu again straight from the menu must not add a second player either.
    go("1");
    e->step();
    EXPECT_EQ(players(), 1);
}

TEST_F(MainMenuTest, EachLinkOpensItsAddress) {
    // Drops settings kept from earlier, so that the addresses below come from the game's own link
    // file.
    game::LinkSettings::forget();
    go("1");
    struct Case {
        const char* button;
        const char* address;
    };
    for (const Case& c :
         {Case{"Canvas/Links/RateGroup/Rate", "https://play.example.com/store/apps/moto-pursuit"},
          Case{"Canvas/Links/MoreGamesGroup/MoreGames",
               "https://play.example.com/store/developer/moto-pursuit-studio"},
          Case{"Canvas/Links/CommunityGroup/Community", "https://social.example.com/motopursuit"},
          Case{"Canvas/Links/VideosGroup/Videos", "https://video.example.com/@motopursuit"},
          Case{"Canvas/Links/PolicyGroup/Policy",
               "https://www.example.com/moto-pursuit/privacy"}}) {
        // Emptied for each link, so that a size of 1 shows that this press opened exactly one
        // address.
        opened.clear();
        press(c.button);
        ASSERT_EQ(opened.size(), 1u) << c.button;
        EXPECT_EQ(opened[0], c.address);
    }
    // Both methods lead to the same store page as the Rate button. They are called through member
    // pointers, since no button is pressed for them here.
    for (auto op : {&MainMenu::feedback, &MainMenu::sendfeedback}) {
        opened.clear();
        (menu().*op)();
        EXPECT_EQ(opened,
                  std::vector<std::string>{"https://play.example.com/store/apps/moto-pursuit"});
    }
}

TEST_F(MainMenuTest, ALinkSettingThatIsNotAWebAddressIsOneLineAndDoesNothing) {
    test::TempDir dir;
    // Two of the six entries are good. The other four are a file address, a number, a script
    // address and an unknown name. The stream is a temporary, so the file is closed and complete
    // before it is read.
    std::ofstream(dir / "links.json") << "{\n  \"gameStorePage\": \"https://example.com/game\",\n"
                                         "  \"socialPage\": \"file:///etc/passwd\",\n"
                                         "  \"videoChannel\": 7,\n"
                                         "  \"privacyPolicy\": \"javascript:alert(1)\",\n"
                                         "  \"developerStorePage\": \"https://example.com/dev\",\n"
                                         "  \"shopPage\": \"https://example.com/shop\"\n}\n";
    // The first argument is the file to read, the second the name that messages give it, so the
    // temporary path does not appear in the expected texts.
    const game::LinkSettings links =
        game::LinkSettings::read(dir / "links.json", "content/settings/links.json");
    ASSERT_EQ(links.problems().size(), 4u);
    // Problems come in the order of the file. 3:3 is line and column: the key stands on the third
    // line after two spaces.
    EXPECT_NE(links.problems()[0].find("content/settings/links.json:3:3: \"socialPage\""),
              std::string::npos)
        << links.problems()[0];
    EXPECT_NE(links.problems()[1].find(":4:3: \"videoChannel\" expects an address"),
              std::string::npos)
        << links.problems()[1];
    EXPECT_NE(links.problems()[2].find(":5:3: \"privacyPolicy\""), std::string::npos);
    EXPECT_NE(links.problems()[3].find("unknown link \"shopPage\""), std::string::npos);
    // A rejected entry must behave as if it had no address: open returns false and the hook is
    // never reached.
    for (const char* key : {"socialPage", "videoChannel", "privacyPolicy"}) {
        opened.clear();
        EXPECT_FALSE(links.open(key));
        EXPECT_TRUE(opened.empty()) << key;
    }
    // The faulty entries do not spoil the good ones in the same file.
    EXPECT_TRUE(links.open("gameStorePage"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/game"});

    // A file that cannot be read yields an object with one problem instead of an exception.
    const game::LinkSettings none =
        game::LinkSettings::read(dir / "missing.json", "content/settings/missing.json");
    ASSERT_EQ(none.problems().size(), 1u);
    EXPECT_NE(none.problems()[0].find("cannot read content/settings/missing.json"),
              std::string::npos);
    std::ofstream(dir / "broken.json") << "{\n  \"socialPage\": \"https://x.example\"\n  oops\n}";
    const game::LinkSettings broken =
        game::LinkSettings::read(dir / "broken.json", "content/settings/links.json");
    ASSERT_EQ(broken.problems().size(), 1u);
    EXPECT_NE(broken.problems()[0].find("content/settings/links.json:3:3:"), std::string::npos)
        << broken.problems()[0];
    // Nested past any settings file, and a number past a double: refused by the game's parse.
    for (const std::string& text :
         {"{\"socialPage\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
          std::string("{\"socialPage\": 1e400}")}) {
        std::ofstream(dir / "hostile.json") << text;
        const game::LinkSettings hostile =
            game::LinkSettings::read(dir / "hostile.json", "content/settings/links.json");
        ASSERT_EQ(hostile.problems().size(), 1u);
        EXPECT_NE(hostile.problems()[0].find("content/settings/links.json:1:"), std::string::npos)
            << hostile.problems()[0];
        // The nested text is over 200000 characters long. The limit makes sure that the message
        // does not repeat it.
        EXPECT_LT(hostile.problems()[0].size(), 400u);
    }
}

}  // namespace
