// The immediate-mode pass: its items, its buttons, and its claim on presses over the canvases.
#include <gtest/gtest.h>

#include "UiTestEngine.h"

using platform::GuiItemKind;
using platform::TouchPhase;
using test::UiGuiProbe;

namespace {

constexpr glm::vec2 kCentre{960, 540};  // inside both Pause and Canvas/Under
constexpr glm::vec2 kOutside{960, 100};

UiGuiProbe& probe(test::UiTestEngine& t) {
    return *t->world().findPath("Overlay")->getComponent<UiGuiProbe>();
}

}  // namespace

TEST(Gui, PassRecordsItsItemsEachFrame) {
    test::UiTestEngine t;
    t.e.load("ui_gui");
    t->step();
    t->step();
    const auto& items = t.ui->lastGui().items();
    ASSERT_EQ(items.size(), 3u) << "one frame's items, not an ever-growing list";
    EXPECT_EQ(items[0].kind, GuiItemKind::Button);
    EXPECT_EQ(items[0].label, "Pause");
    EXPECT_EQ(items[0].rect, UiGuiProbe::kPause);
    EXPECT_EQ(items[1].kind, GuiItemKind::Label);
    EXPECT_EQ(items[1].label, "Score 120");
    EXPECT_EQ(items[2].kind, GuiItemKind::Box);
    EXPECT_EQ(items[2].color, glm::vec4(0, 0, 0, 0.5f));
    EXPECT_FALSE(items[0].hot);

    // The mouse hovering over the button makes it hot; gui coordinates run from the top left.
    t->input().queuePointer({960, 1080 - 500}, std::nullopt);
    t->step();
    EXPECT_TRUE(t.ui->lastGui().items()[0].hot);
}

TEST(Gui, ButtonTakesThePressBeforeTheCanvasButtonUnderIt) {
    test::UiTestEngine t;
    t.e.load("ui_gui");
    t->step();  // the pass runs once, so the next press knows where its button is
    std::string error;
    EXPECT_FALSE(t.ui->press("Canvas/Under", error));
    EXPECT_NE(error.find("covered by the immediate-mode button \"Pause\""), std::string::npos)
        << error;

    t.ui->tap(kCentre);
    t->step();
    EXPECT_TRUE(t.ui->lastGui().items()[0].pressed);
    EXPECT_EQ(probe(t).clicks, 0);
    t->step();
    EXPECT_EQ(probe(t).clicks, 1);
    EXPECT_TRUE(t.ui->clicks().empty()) << "the canvas button under it stays quiet";
    t->step();
    EXPECT_EQ(probe(t).clicks, 1) << "one click per press";
}

TEST(Gui, ButtonClicksOnlyForAPressThatStartsAndEndsInside) {
    const std::pair<glm::vec2, glm::vec2> moves[] = {{kOutside, kCentre}, {kCentre, kOutside}};
    for (const auto& [from, to] : moves) {
        test::UiTestEngine t;
        t.e.load("ui_gui");
        t->step();
        t.touch(1, TouchPhase::Began, from);
        t->step();
        t.touch(1, TouchPhase::Moved, to);
        t->step();
        t.touch(1, TouchPhase::Ended, to);
        t->step();
        EXPECT_EQ(probe(t).clicks, 0);
        EXPECT_TRUE(t.ui->clicks().empty());
    }
}
