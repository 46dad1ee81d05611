// Playing the menus with keys or a controller: the arrows move the focus between the buttons a
// touch could reach, Enter presses the one in focus, and a panel over the screen keeps the
// focus inside it.
#include "menus/MenuFixture.h"
#include "menus/MenuNavigator.h"
#include "platform/ui/Gui.h"

using platform::Key;
using test::MenuFixture;

namespace {

// Drives the menus by keys alone and watches two things: which button the navigator holds, and
// whether the last drawn frame contains a focus ring.
class MenuNavigatorTest : public MenuFixture {
protected:
    // No focus gives "(none)", so a failed comparison prints readable text instead of following a
    // null pointer.
    std::string focus() {
        platform::Button* b = controller<game::MenuNavigator>().focused();
        return b ? b->object().path() : "(none)";
    }
    bool ringDrawn() {
        for (const auto& item : e->module<platform::UiModule>()->lastGui().items()) {
            // The ring is recognised as a box with an outline, so a thickness above 0 is what
            // tells it from filled boxes.
            if (item.kind == platform::GuiItemKind::Box && item.thickness > 0) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(MenuNavigatorTest, ArrowsMoveTheFocusAndEnterPressesIt) {
    go("1");
    EXPECT_FALSE(ringDrawn()) << "no ring before a key is used";
    // The first key only brings up the focus and does not move it. The second Down makes the first
    // move.
    key(Key::Down);
    EXPECT_EQ(focus(), "Canvas/Main/Play") << "the screen's first choice";
    EXPECT_TRUE(ringDrawn());
    key(Key::Down);
    EXPECT_EQ(focus(), "Canvas/Main/Offers/RemoveAdsBtn") << "straight below";
    key(Key::Right);
    EXPECT_EQ(focus(), "Canvas/Main/Offers/FreeCoins");
    // Two steps left from FreeCoins: back over RemoveAdsBtn, then on to BonusBtn.
    key(Key::Left);
    key(Key::Left);
    EXPECT_EQ(focus(), "Canvas/Main/Offers/BonusBtn");
    key(Key::Left);
    EXPECT_EQ(focus(), "Canvas/Main/Offers/BonusBtn") << "nothing further left";
    key(Key::Enter);
    EXPECT_TRUE(active("Canvas/Bonus")) << "Enter pressed it";
}

TEST_F(MenuNavigatorTest, APanelOverTheScreenKeepsTheFocusInside) {
    go("1");
    // Puts the focus on a button of the main screen first, so the panel has to take it away from
    // there.
    key(Key::Down);
    key(Key::Back);
    ASSERT_TRUE(active("Canvas/Exit"));
    // Opening the exit question also brings a full-screen ad, which has to close before the panel
    // can be used.
    waitOutAds();
    key(Key::Down);
    EXPECT_EQ(focus(), "Canvas/Exit/Panel/Yes") << "the panel's first button, top left";
    key(Key::Right);
    EXPECT_EQ(focus(), "Canvas/Exit/Panel/No");
    key(Key::Up);
    EXPECT_EQ(focus(), "Canvas/Exit/Panel/No") << "what lies under the panel cannot be reached";
    key(Key::Space);
    EXPECT_FALSE(active("Canvas/Exit"));
}

TEST_F(MenuNavigatorTest, TheMouseTakesOverFromTheKeys) {
    go("1");
    key(Key::Down);
    EXPECT_TRUE(ringDrawn());
    // Moves the pointer without giving a button state, so movement alone has to hide the ring.
    e->input().queuePointer({300, 300}, std::nullopt);
    e->step();
    e->step();
    EXPECT_FALSE(ringDrawn());
}

}  // namespace
