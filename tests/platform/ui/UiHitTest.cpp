// Which widget a touch lands on, and how a press becomes a click, on stacked fixture canvases.
#include <gtest/gtest.h>

#include "UiTestEngine.h"
#include "platform/ui/Button.h"

using platform::TouchPhase;
using Paths = std::vector<std::string>;

namespace {

// Centres of the widgets in ui_hits.json (offsets from the canvas centre (960, 540)).
constexpr glm::vec2 kPlay{260, 840};
constexpr glm::vec2 kOverlap{260, 540};
constexpr glm::vec2 kEmpty{1800, 100};

platform::Button* button(test::UiTestEngine& t, const std::string& path) {
    return t->world().findPath(path)->getComponent<platform::Button>();
}

}  // namespace

TEST(UiHit, TopmostTargetDecidesWhatATapDoes) {
    struct Case {
        glm::vec2 point;
        const char* target;   // "" when the point reaches nothing
        const char* clicked;  // "" when nothing clicks
    };
    const Case cases[] = {
        {kPlay, "Back/Play", "Back/Play"},  // a caption that is no raycast target does not block
        {{560, 840}, "Back/Modal", ""},     // a panel over a button blocks it
        {{860, 840}, "Back/Locked", ""},    // a locked button swallows the press
        {{1160, 840}, "Back/BehindHidden", "Back/BehindHidden"},  // inactive objects are ignored
        {{1460, 840}, "Back/Labelled/Caption", "Back/Labelled"},  // a child graphic
        {{1610, 840}, "Back/Labelled/Icon", "Back/Labelled"},     // ... even outside the button
        {kOverlap, "Back/Overlap2", "Back/Overlap2"},             // later in the hierarchy wins
        {{560, 540}, "Back/Group/Nested", "Back/Group/Nested"},   // through an unplaced parent
        {{1160, 540}, "Front/Over", "Front/Over"},                // higher sort order wins
        {kEmpty, "", ""},  // disabled and inactive canvases cover everything and block nothing
        {{-5, 540}, "", ""},
    };
    test::UiTestEngine t;
    t.e.load("ui_hits");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at (" << c.point.x << ", " << c.point.y << ")");
        platform::UiHit hit = t.ui->hitTest(c.point);
        EXPECT_EQ(hit.target ? hit.target->path() : "", c.target);
        t.ui->clearClicks();
        t.tapAndSettle(c.point);
        EXPECT_EQ(t.clickedPaths(), *c.clicked ? Paths{c.clicked} : Paths{});
    }
}

TEST(UiHit, PressRefusesWhatAPlayerCouldNotPress) {
    const std::pair<const char*, const char*> cases[] = {
        {"Back/Nope", "there is no such object"},
        {"Back/Hidden", "it is inactive"},
        {"Back/Modal", "it has no Button"},
        {"Back/Locked", "it is not interactable"},
        {"Back/Covered", "its centre (560, 840) is covered by \"Back/Modal\""},
        {"Back/UnderFront", "is covered by \"Front/Over\""},
    };
    test::UiTestEngine t;
    t.e.load("ui_hits");
    for (const auto& [path, message] : cases) {
        std::string error;
        EXPECT_FALSE(t.ui->press(path, error)) << path;
        EXPECT_NE(error.find(std::string("cannot press \"") + path + "\": "), std::string::npos);
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
    t->world().findPath("Back")->setActive(false);
    std::string error;
    EXPECT_FALSE(t.ui->press("Back/Play", error));
    EXPECT_NE(error.find("(\"Back\" is switched off)"), std::string::npos) << error;
}

TEST(UiHit, PressTakesTwoFramesDownThenUpAndClick) {
    test::UiTestEngine t;
    t.e.load("ui_hits");
    std::string error;
    ASSERT_TRUE(t.ui->press("Back/Play", error)) << error;
    t->step();
    EXPECT_TRUE(t.ui->clicks().empty());
    EXPECT_TRUE(button(t, "Back/Play")->pressedVisual());
    t->step();
    ASSERT_EQ(t.clickedPaths(), Paths{"Back/Play"});
    EXPECT_EQ(t.ui->clicks()[0].frame, t->time().frameCount());
    EXPECT_FALSE(button(t, "Back/Play")->pressedVisual());
}

TEST(UiHit, AClickNeedsTheSameFingerToLiftOverTheSameButton) {
    struct Step {
        TouchPhase phase;
        glm::vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Paths clicked;
    };
    const Case cases[] = {
        {"slides off and lifts",
         {{TouchPhase::Began, kPlay}, {TouchPhase::Moved, kEmpty}, {TouchPhase::Ended, kEmpty}},
         {}},
        {"slides off and back",
         {{TouchPhase::Began, kPlay},
          {TouchPhase::Moved, kEmpty},
          {TouchPhase::Moved, kPlay},
          {TouchPhase::Ended, kPlay}},
         {"Back/Play"}},
        {"lifts on another button",
         {{TouchPhase::Began, kPlay}, {TouchPhase::Ended, kOverlap}},
         {}},
        {"starts on nothing", {{TouchPhase::Began, kEmpty}, {TouchPhase::Ended, kPlay}}, {}},
        {"is taken back by the system",
         {{TouchPhase::Began, kPlay}, {TouchPhase::Canceled, kPlay}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::UiTestEngine t;
        t.e.load("ui_hits");
        const bool startedOnPlay = c.steps.front().at == kPlay;
        for (const Step& s : c.steps) {
            t.touch(3, s.phase, s.at);
            t->step();
            // The pressed look follows the finger while it is held.
            bool held = s.phase == TouchPhase::Began || s.phase == TouchPhase::Moved;
            EXPECT_EQ(button(t, "Back/Play")->pressedVisual(),
                      startedOnPlay && held && s.at == kPlay);
        }
        EXPECT_EQ(t.clickedPaths(), c.clicked);
    }
}

TEST(UiHit, TheMouseActsAsOneFingerAndOtherFingersWaitForTheFirst) {
    test::UiTestEngine t;
    t.e.load("ui_hits");
    glm::vec2 mouse = t.ui->scaler().canvasToScreen(kPlay);
    t->input().queuePointer(mouse, true);
    t->step();
    t->input().queuePointer(mouse, false);
    t->step();
    EXPECT_EQ(t.clickedPaths(), Paths{"Back/Play"});

    // Finger 1 holds Play; finger 2 taps Overlap2 meanwhile and is ignored.
    t.ui->clearClicks();
    t.touch(1, TouchPhase::Began, kPlay);
    t->step();
    t.touch(2, TouchPhase::Began, kOverlap);
    t.touch(2, TouchPhase::Ended, kOverlap);
    t->step();
    t->step();
    t.touch(1, TouchPhase::Ended, kPlay);
    t->step();
    EXPECT_EQ(t.clickedPaths(), Paths{"Back/Play"});

    // A thumb resting on nothing (a joystick) leaves the buttons free for another finger.
    t.ui->clearClicks();
    t.touch(1, TouchPhase::Began, kEmpty);
    t->step();
    t.touch(2, TouchPhase::Began, kOverlap);
    t.touch(2, TouchPhase::Ended, kOverlap);
    t->step();
    t->step();
    EXPECT_EQ(t.clickedPaths(), Paths{"Back/Overlap2"});
}

TEST(UiHit, AButtonLockedWhileHeldDoesNotClick) {
    test::UiTestEngine t;
    t.e.load("ui_hits");
    t.touch(1, TouchPhase::Began, kPlay);
    t->step();
    button(t, "Back/Play")->interactable = false;
    t.touch(1, TouchPhase::Ended, kPlay);
    t->step();
    EXPECT_TRUE(t.ui->clicks().empty());
}
