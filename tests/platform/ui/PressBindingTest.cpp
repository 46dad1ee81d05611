// Hold-to-press controls and their keys (ui_press.json), pressed the way fingers press a phone:
// several at once, sliding, lifting elsewhere, and controls going away under a finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "UiTestEngine.h"
#include "helpers/Recorder.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PressBinding.h"

using platform::Key;
using platform::PressBinding;
using platform::TouchPhase;
using Said = std::vector<std::string>;

namespace {

constexpr glm::vec2 kGas{360, 240};
constexpr glm::vec2 kSteer{660, 240};
constexpr glm::vec2 kCruise{960, 240};
constexpr glm::vec2 kCamera{1260, 240};
constexpr glm::vec2 kNothing{960, 800};

class PressRig {
public:
    PressRig() {
        t.e.load("ui_press");
        test::Recorder::events().clear();
    }
    // What the controls said since the last call, pings left out.
    Said said() {
        Said out;
        for (const std::string& e : test::Recorder::events()) {
            if (e.rfind("ui:Say ", 0) == 0) {
                out.push_back(e.substr(7));
            }
        }
        test::Recorder::events().clear();
        return out;
    }
    int pings() {
        return static_cast<int>(std::count(test::Recorder::events().begin(),
                                           test::Recorder::events().end(), "ui:Ping"));
    }
    PressBinding& control(const char* path) {
        return *t->world().findPath(path)->getComponent<PressBinding>();
    }
    void key(Key k, bool down) { t->input().queueKey(k, down); }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            t->step();
        }
    }

    test::UiTestEngine t;
};

}  // namespace

TEST(PressBinding, EachFingerHoldsWhatItWentDownOnAndLetsGoWhereverItLifts) {
    PressRig r;
    r.t.touch(1, TouchPhase::Began, kGas);
    r.step();
    r.t.touch(2, TouchPhase::Began, kSteer);
    r.step();
    EXPECT_EQ(r.said(), (Said{"gas down", "steer down"}));
    EXPECT_TRUE(r.control("Canvas/Gas").isDown());

    // The first finger slides across onto the steering button and off the screen's controls:
    // the pedal stays down and the steering button hears nothing of it.
    r.t.touch(1, TouchPhase::Moved, kSteer);
    r.step();
    r.t.touch(1, TouchPhase::Moved, kNothing);
    r.step();
    EXPECT_EQ(r.said(), Said{});
    r.t.touch(1, TouchPhase::Ended, kSteer);
    r.step();
    EXPECT_EQ(r.said(), Said{"gas up"});
    EXPECT_FALSE(r.control("Canvas/Gas").isDown());
    EXPECT_TRUE(r.control("Canvas/Steer").isDown()) << "hit by its label";
    r.t.touch(2, TouchPhase::Ended, kSteer);
    r.step();
    EXPECT_EQ(r.said(), Said{"steer up"});
}

TEST(PressBinding, WhileHeldRunsEveryFrameFromTheFirstAndTwoFingersLetGoWithTheLast) {
    PressRig r;
    r.t.touch(1, TouchPhase::Began, kGas);
    r.step(3);
    EXPECT_EQ(r.pings(), 3);
    r.t.touch(2, TouchPhase::Began, kGas + glm::vec2(40, 40));
    r.step();
    r.t.touch(1, TouchPhase::Ended, kGas);
    r.step();
    EXPECT_EQ(r.pings(), 5);
    EXPECT_EQ(r.said(), Said{"gas down"}) << "a second finger changes nothing";
    r.t.touch(2, TouchPhase::Ended, kGas);
    r.step(3);
    EXPECT_EQ(r.pings(), 0);
    EXPECT_EQ(r.said(), Said{"gas up"});
}

TEST(PressBinding, AHeldControlLeavesTheButtonsToTheOtherFingers) {
    PressRig r;
    r.t.touch(1, TouchPhase::Began, kGas);
    r.step();
    r.t.touch(2, TouchPhase::Began, kCamera);
    r.step();
    r.t.touch(2, TouchPhase::Ended, kCamera);
    r.step();
    EXPECT_EQ(r.said(), (Said{"gas down", "camera"}));
    r.t.touch(1, TouchPhase::Ended, kGas);
    r.step();
    r.said();

    // Both thumbs land in the same frame, the pedal's first: the button still clicks.
    r.t.touch(3, TouchPhase::Began, kSteer);
    r.t.touch(4, TouchPhase::Began, kCamera);
    r.step();
    r.t.touch(4, TouchPhase::Ended, kCamera);
    r.step();
    EXPECT_EQ(r.said(), (Said{"steer down", "camera"}));
    // A finger held on the button does not keep another from the pedal.
    r.t.touch(5, TouchPhase::Began, kCamera);
    r.step();
    r.t.touch(6, TouchPhase::Began, kGas);
    r.step();
    EXPECT_EQ(r.said(), Said{"gas down"});
}

TEST(PressBinding, AControlSwitchedOffOrLockedUnderAFingerComesUpOnce) {
    const struct {
        const char* what;
        void (*act)(platform::SceneObject& gas);
    } cases[] = {
        {"hidden", [](platform::SceneObject& gas) { gas.setActive(false); }},
        {"its canvas hidden", [](platform::SceneObject& gas) { gas.parent()->setActive(false); }},
        {"disabled",
         [](platform::SceneObject& gas) { gas.getComponent<PressBinding>()->setEnabled(false); }},
        {"locked",
         [](platform::SceneObject& gas) {
             gas.getComponent<PressBinding>()->interactable = false;
         }},
    };
    for (const auto& c : cases) {
        PressRig r;
        auto* image = r.t->world().findPath("Canvas/Gas")->getComponent<platform::Image>();
        const glm::vec4 own = image->color;
        r.t.touch(1, TouchPhase::Began, kGas);
        r.step();
        EXPECT_NE(image->color, own) << c.what << ": the pressed look";
        c.act(*r.t->world().findPath("Canvas/Gas"));
        r.step();
        EXPECT_EQ(r.said(), (Said{"gas down", "gas up"})) << c.what;
        EXPECT_EQ(image->color, own) << c.what;
        r.t.touch(1, TouchPhase::Ended, kGas);
        r.step(2);
        EXPECT_EQ(r.said(), Said{}) << c.what;
    }
    // A locked control still takes the press, so nothing under it reacts, but does nothing.
    PressRig r;
    r.control("Canvas/Gas").interactable = false;
    r.t.touch(1, TouchPhase::Began, kGas);
    r.step();
    r.control("Canvas/Gas").interactable = true;
    r.step();
    EXPECT_EQ(r.said(), Said{});
    EXPECT_EQ(r.t.ui->hitTest(kGas).press, &r.control("Canvas/Gas"));
}

TEST(PressBinding, ALatchingControlFlipsOnEachPress) {
    PressRig r;
    for (int tap = 0; tap < 2; ++tap) {
        r.t.touch(1, TouchPhase::Began, kCruise);
        r.step();
        r.t.touch(1, TouchPhase::Ended, kCruise);
        r.step(3);
        EXPECT_EQ(r.control("Canvas/Cruise").isDown(), tap == 0) << tap;
    }
    EXPECT_EQ(r.said(), (Said{"cruise down", "cruise up"}));
    // Its key flips it too, once per press however long it is held.
    r.key(Key::R, true);
    r.step(3);
    r.key(Key::R, false);
    r.step();
    EXPECT_TRUE(r.control("Canvas/Cruise").isDown());
    // Release lets go of a latch as well.
    r.control("Canvas/Cruise").Release();
    EXPECT_EQ(r.said(), (Said{"cruise down", "cruise up"}));
}

TEST(ControlKeys, AKeyWorksTheControlOnItsObjectAsAFingerDoes) {
    PressRig r;
    r.key(Key::W, true);
    r.step();
    EXPECT_EQ(r.said(), Said{"gas down"});
    // A finger joins and the key lets go: held by the finger until it lifts.
    r.t.touch(1, TouchPhase::Began, kGas);
    r.step();
    r.key(Key::W, false);
    r.key(Key::Up, true);
    r.step();
    r.key(Key::Up, false);
    r.step();
    EXPECT_EQ(r.said(), Said{});
    r.t.touch(1, TouchPhase::Ended, kGas);
    r.step();
    EXPECT_EQ(r.said(), Said{"gas up"});

    // A button clicks once per key press, by either of its keys.
    r.key(Key::C, true);
    r.step(3);
    r.key(Key::C, false);
    r.key(Key::PadY, true);
    r.step();
    r.key(Key::PadY, false);
    r.step();
    EXPECT_EQ(r.said(), (Said{"camera", "camera"}));
    EXPECT_EQ(r.t.clickedPaths(), (std::vector<std::string>{"Canvas/Camera", "Canvas/Camera"}));
    EXPECT_TRUE(r.t.e.logged("\"Nope\" is no key name")) << "reported once, and the rest work";

    // What a finger could not reach, a key cannot either: a control under a panel, or hidden.
    r.key(Key::X, true);
    r.step(2);
    EXPECT_EQ(r.said(), Said{});
    r.key(Key::X, false);
    r.t->world().findPath("Canvas/Gas")->setActive(false);
    r.key(Key::W, true);
    r.step(2);
    EXPECT_EQ(r.said(), Said{});
    // Shown with the key still down, it is pressed at once; a key that was let go from
    // elsewhere (Release) must come up before it presses again.
    r.t->world().findPath("Canvas/Gas")->setActive(true);
    r.step();
    EXPECT_EQ(r.said(), Said{"gas down"});
    r.control("Canvas/Gas").Release();
    r.step(3);
    EXPECT_EQ(r.said(), Said{"gas up"});
    r.key(Key::W, false);
    r.step();
    r.key(Key::W, true);
    r.step();
    EXPECT_EQ(r.said(), Said{"gas down"});
}

TEST(ControlKeys, AKeyPressReachesWhatItCouldReachWhenItWentDownAndNoMore) {
    PressRig r;
    // L clicks Lift, which lifts the shade off Beneath; the same press does not go on to it.
    r.key(Key::L, true);
    r.step();
    r.key(Key::L, false);
    r.step();
    EXPECT_EQ(r.said(), Said{"lift"});
    EXPECT_FALSE(r.t->world().findPath("Canvas/Shade")->activeSelf());
    r.key(Key::L, true);
    r.step();
    EXPECT_EQ(r.said(), (Said{"lift", "beneath"}));
}

TEST(PressBinding, TheHarnessTapsAndHoldsItLikeAFinger) {
    PressRig r;
    std::string error;
    ASSERT_TRUE(r.t.ui->press("Canvas/Gas", error)) << error;
    r.step(2);
    EXPECT_EQ(r.said(), (Said{"gas down", "gas up"}));
    std::optional<int> finger = r.t.ui->touchDown("Canvas/Steer", error);
    ASSERT_TRUE(finger) << error;
    r.step(5);
    EXPECT_EQ(r.said(), Said{"steer down"});
    r.t.ui->lift(*finger);
    r.step();
    EXPECT_EQ(r.said(), Said{"steer up"});
    EXPECT_FALSE(r.t.ui->touchDown("Canvas/Covered", error));
    EXPECT_NE(error.find("cannot touch \"Canvas/Covered\": its centre (1560, 240) is covered by "
                         "\"Canvas/Panel\""),
              std::string::npos)
        << error;
}
