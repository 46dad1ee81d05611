// A full-screen ad over a real screen: the overlay with its time left and, for a video, its
// skip control; behind it the game stands still (time held, keys held back, presses taken by
// the overlay) and goes on when the ad closes.
#include "menus/MenuFixture.h"
#include "platform/ads/AdOverlay.h"
#include "platform/core/Task.h"
#include "platform/ui/Gui.h"

using test::MenuFixture;

namespace {

// The helpers read what the last immediate-mode pass drew, not the ad's state, so a test that
// changes something has to run a frame before it looks for a label or button.
class FullScreenAdTest : public MenuFixture {
protected:
    platform::AdService& ads() { return *platform::AdService::find(); }
    const platform::Gui& gui() { return e->module<platform::UiModule>()->lastGui(); }
    bool guiLabel(const std::string& text) {
        for (const auto& item : gui().items()) {
            if (item.label == text) {
                return true;
            }
        }
        return false;
    }
    // The result points into the list that gui() returns, so use it before running another frame.
    // It is null when no button has that label, which is how a test shows that a control is
    // absent.
    const platform::GuiItem* guiButton(const std::string& label) {
        for (const auto& item : gui().items()) {
            if (item.kind == platform::GuiItemKind::Button && item.label == label) {
                return &item;
            }
        }
        return nullptr;
    }
    // A tap on a point of the immediate-mode pass (origin top left, screen pixels).
    void tapGui(glm::vec2 p) {
        // The button rectangles are in screen pixels but tap() takes canvas units, hence the
        // conversion.
        e->module<platform::UiModule>()->tap(
            e->module<platform::UiModule>()->scaler().guiToCanvas(p));
        e->step();
        e->step();
    }
};

TEST_F(FullScreenAdTest, AnInterstitialHoldsTheGameUntilItCloses) {
    // The length is a static shared by the whole program, so each test sets the one it counts on
    // before it starts an ad.
    platform::AdService::interstitialSeconds = 3;
    go("1");
    ads().ShowInterstitialAd(2);
    e->step();
    ASSERT_TRUE(ads().interstitialShowing());
    EXPECT_TRUE(guiLabel("The game goes on in 3 s"));
    EXPECT_EQ(guiButton(platform::AdOverlay::kSkipLabel), nullptr) << "a break is not skipped";

    const float gameTime = e->time().time();
    key(platform::Key::Back);
    EXPECT_FALSE(active("Canvas/Exit")) << "the keys do not reach the game";
    std::string error;
    // The press by path is refused with a reason in error, while the tap below goes by position
    // and reports nothing, so only the scene can show where it landed.
    EXPECT_FALSE(e->module<platform::UiModule>()->press("Canvas/Main/Play", error));
    EXPECT_NE(error.find("covered by the full-screen ad"), std::string::npos) << error;
    e->module<platform::UiModule>()->tap({960, 580});  // where Play is
    e->runFor(1);
    EXPECT_EQ(scene(), "main") << "the touch went to the ad";
    EXPECT_FLOAT_EQ(e->time().time(), gameTime) << "game time stands still";
    // The scale still reads 1 during the ad, so the hold is separate from it and code that checks
    // for a scale of 0 would not notice an ad.
    EXPECT_EQ(e->time().timeScale(), 1.0f) << "the game's own time scale is kept";
    EXPECT_TRUE(guiLabel("The game goes on in 2 s"));

    // With the second already run this makes 3.1 s, just past the ad's 3 s.
    e->runFor(2.1);
    EXPECT_FALSE(ads().interstitialShowing());
    e->runFor(0.5);
    EXPECT_GT(e->time().time(), gameTime) << "time goes on once the ad closes";
    key(platform::Key::Back);
    EXPECT_TRUE(active("Canvas/Exit")) << "and the keys reach the game again";
}

TEST_F(FullScreenAdTest, AVideoCanBeSkippedWithItsControlOrBackAndThenPaysNothing) {
    platform::AdService::rewardedSeconds = 30;
    setPref("CashPref", 0);
    go("1");
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Back" : "the skip control");
        press("Canvas/Main/Offers/FreeCoins");
        e->step();
        ASSERT_TRUE(ads().rewardedShowing());
        EXPECT_TRUE(guiLabel("Watch to the end for your reward: 30 s"));
        const platform::GuiItem* skip = guiButton(platform::AdOverlay::kSkipLabel);
        ASSERT_NE(skip, nullptr);
        if (byKey) {
            key(platform::Key::Back);
        } else {
            tapGui(skip->rect.center());
        }
        EXPECT_FALSE(ads().rewardedShowing());
        // One more frame, so that a reward paid late would show up too.
        e->step();
        EXPECT_EQ(pref("CashPref"), 0);
        EXPECT_FALSE(active("Canvas/Exit")) << "Back was the ad's";
    }
    // Watched to the end, it pays, and the game's waits resume where they stood.
    platform::AdService::rewardedSeconds = 2;
    // The video lasts 2 s: nothing is paid after 1 s, and the 250 is there after 2.2 s.
    press("Canvas/Main/Offers/FreeCoins");
    e->runFor(1);
    EXPECT_EQ(pref("CashPref"), 0);
    e->runFor(1.2);
    EXPECT_EQ(pref("CashPref"), 250);
}

TEST_F(FullScreenAdTest, AWaitOfTheGameCountsOnlyTheTimeWithoutAnAd) {
    platform::AdService::interstitialSeconds = 2;
    go("1");
    struct Waiter : platform::Component {
        bool done = false;
        platform::Task wait() {
            co_await platform::seconds(1);
            done = true;
        }
    };
    auto& w = e->world().createObject("Waiter").addComponent<Waiter>();
    w.startCoroutine(w.wait());
    e->runFor(0.5);
    ads().ShowInterstitialAd(3);
    // The wait has used 0.5 s, and the 2 s ad leaves about 0.05 s of this run to count. The next
    // 0.4 s brings it to 0.95 s, short of the full second, and the last 0.2 s to 1.15 s. If ad
    // time counted, the wait would end during this run.
    e->runFor(2.05);  // the ad
    EXPECT_FALSE(w.done);
    e->runFor(0.4);
    EXPECT_FALSE(w.done);
    e->runFor(0.2);
    EXPECT_TRUE(w.done);
}

}  // namespace
