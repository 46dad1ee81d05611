// Rectangles from anchors, pivots and size deltas, and the letter-boxed screen mapping.
#include <gtest/gtest.h>

#include "UiTestEngine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/Text.h"

using platform::CanvasScaler;
using platform::TouchPhase;
using platform::UiRect;

namespace {

void expectRect(const UiRect& got, const UiRect& want) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3);
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3);
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3);
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3);
}

}  // namespace

TEST(UiLayout, ScalerFitsTheCanvasAndCentresIt) {
    struct Case {
        glm::ivec2 screen;
        float scale;
        glm::vec2 offset;
    };
    const Case cases[] = {
        {{1920, 1080}, 1, {0, 0}},
        {{960, 540}, 0.5f, {0, 0}},
        {{2560, 1080}, 1, {320, 0}},                  // wider: bars left and right
        {{1000, 1000}, 1000 / 1920.f, {0, 218.75f}},  // squarer: bars above and below
        {{0, 0}, 1 / 1920.f, {0, 0.21875f}},          // minimised: taken as one pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        CanvasScaler s(c.screen);
        EXPECT_NEAR(s.scale(), c.scale, 1e-6);
        EXPECT_NEAR(s.offset().x, c.offset.x, 1e-3);
        EXPECT_NEAR(s.offset().y, c.offset.y, 1e-3);
        glm::vec2 p{300, 150};
        glm::vec2 back = s.screenToCanvas(s.canvasToScreen(p));
        EXPECT_NEAR(back.x, p.x, 1e-2);
        EXPECT_NEAR(back.y, p.y, 1e-2);
    }
    // The immediate-mode pass measures from the top left.
    platform::GuiRect g = CanvasScaler({1000, 1000}).canvasToGui({{0, 0}, {300, 150}});
    EXPECT_NEAR(g.x, 0, 1e-3);
    EXPECT_NEAR(g.y, 1000 - 218.75f - 150 * 1000 / 1920.f, 1e-3);
    EXPECT_NEAR(g.width, 300 * 1000 / 1920.f, 1e-3);
    EXPECT_NEAR(g.height, 150 * 1000 / 1920.f, 1e-3);
}

TEST(UiLayout, AnchorsPivotsAndSizeDeltasGiveCanvasRectangles) {
    test::UiTestEngine t;
    t.e.load("ui_layout");
    auto rectOf = [&](const char* path) {
        return platform::RectPlacement::rectOf(*t->world().findPath(path));
    };
    // Stretched to the canvas less 100 x 50, moved 10 right.
    expectRect(rectOf("Hud/Stretch"), {{60, 25}, {1880, 1055}});
    // Pinned 20 px inside the parent's top-right corner by its own top-right corner.
    expectRect(rectOf("Hud/Stretch/Corner"), {{1660, 955}, {1860, 1035}});
    // Stretched over the left half of the parent's bottom edge, 40 high, 10 up.
    expectRect(rectOf("Hud/Stretch/Bar"), {{60, 35}, {970, 75}});
    // An object without a placement passes its parent's rectangle down.
    expectRect(rectOf("Hud/Stretch/Bar/Plain"), {{60, 35}, {970, 75}});
    expectRect(rectOf("Hud/Stretch/Bar/Plain/Knob"), {{950, 35}, {990, 75}});
    expectRect(rectOf("Hud"), CanvasScaler::canvasRect());

    // Game code moves things by writing fields; the rectangle follows at once.
    auto* corner =
        t->world().findPath("Hud/Stretch/Corner")->getComponent<platform::RectPlacement>();
    corner->size = {100, 40};
    expectRect(corner->rect(), {{1760, 995}, {1860, 1035}});

    auto* bar = t->world().findPath("Hud/Stretch/Bar")->getComponent<platform::Image>();
    EXPECT_EQ(bar->fillMethod, platform::FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.5f) << "kept as written";
    EXPECT_FLOAT_EQ(bar->clampedFill(), 1.0f);
    auto* label = t->world().findPath("Hud/Go")->getComponent<platform::Text>();
    EXPECT_EQ(label->alignment, platform::TextAlignment::LowerRight);
    EXPECT_FLOAT_EQ(label->fontSize, 36);
}

TEST(UiLayout, TouchesHitTheSameWidgetOnAnyScreenAndTheBarsHitNothing) {
    struct Case {
        glm::ivec2 screen;
        glm::vec2 touch;  // screen pixels, bottom left
        bool clicks;
    };
    const Case cases[] = {
        {{1920, 1080}, {150, 75}, true},
        {{1000, 1000}, {78, 257}, true},   // Go's centre on a squarer screen
        {{1000, 1000}, {78, 100}, false},  // the bar below the canvas
        {{2560, 1080}, {470, 75}, true},
        {{2560, 1080}, {150, 75}, false},  // the bar left of the canvas
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y << " at " << c.touch.x
                                        << ", " << c.touch.y);
        test::UiTestEngine t;
        t->input().setScreenSize(c.screen);
        t.e.load("ui_layout");
        t->input().queueTouch(1, TouchPhase::Began, c.touch);
        t->input().queueTouch(1, TouchPhase::Ended, c.touch);
        t->step();
        t->step();
        EXPECT_EQ(t.ui->clicks().size(), c.clicks ? 1u : 0u);
    }
}
