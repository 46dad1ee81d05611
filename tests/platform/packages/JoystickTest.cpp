// The on-screen joysticks driven as a player drives them: fingers and the mouse on the canvas,
// the keyboard and a controller's sticks on a desktop, and the play-script command.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sstream>

#include "JoystickEar.h"
#include "helpers/TestEngine.h"
#include "platform/Platform.h"
#include "platform/packages/AxisJoystick.h"
#include "platform/packages/GestureJoystick.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/UiModule.h"
#include "platform/window/SdlInput.h"

using platform::AxisJoystick;
using platform::GamepadStick;
using platform::Key;
using platform::ScreenJoystick;
using platform::TouchPhase;

namespace {

// Centres in joysticks.json (canvas pixels; headless, the screen is the canvas).
constexpr glm::vec2 kLeft{260, 260};
constexpr glm::vec2 kRight{1660, 820};
constexpr glm::vec2 kFlight{1660, 260};
constexpr glm::vec2 kFire{960, 200};
constexpr glm::vec2 kNothing{960, 700};

// What the sticks read once the dead zone (a fraction of the travel) is taken out.
float beyondDeadZone(float travelled, float deadZone) {
    return (travelled - deadZone) / (1 - deadZone);
}

class Rig {
public:
    explicit Rig(const char* scene = "joysticks.json") {
        std::string error;
        EXPECT_TRUE(
            e->scenes().loadFileNow(std::string(MP_TEST_SCENES) + "/packages/" + scene, error))
            << error;
    }

    void touch(int id, TouchPhase phase, glm::vec2 canvas) {
        e->input().queueTouch(id, phase, canvas);
    }
    ScreenJoystick& stick(const char* path) {
        return *e->world().findPath(path)->getComponent<ScreenJoystick>();
    }
    test::JoystickEar& ear() {
        return *e->world().findPath("Ear")->getComponent<test::JoystickEar>();
    }
    std::vector<test::JoystickEar::Heard> take() {
        auto h = ear().heard;
        ear().heard.clear();
        return h;
    }
    std::vector<std::string> clicks() {
        std::vector<std::string> out;
        for (const auto& c : e->module<platform::UiModule>()->clicks()) {
            out.push_back(c.path);
        }
        return out;
    }

private:
    bool registered_ = (test::registerPackageTestTypes(), true);

public:
    test::TestEngine e{MP_TEST_SCENES, true};
};

void expectVec(glm::vec2 seen, glm::vec2 wanted, const char* what) {
    EXPECT_NEAR(seen.x, wanted.x, 1e-4) << what;
    EXPECT_NEAR(seen.y, wanted.y, 1e-4) << what;
}

}  // namespace

TEST(GestureJoystick, EventsCarryNameAndAxisEveryFrameHeldThenOneEndOnRelease) {
    Rig r;
    r.touch(1, TouchPhase::Began, kLeft + glm::vec2(50, 0));
    r.e->step();
    auto heard = r.take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].ended);
    EXPECT_EQ(heard[0].name, "LeftJoyStick");
    expectVec(heard[0].axis, {beyondDeadZone(0.5f, 0.1f), 0}, "half way right");

    // Dragged past the rim: the knob stays on the rim, the value at length 1.
    r.touch(1, TouchPhase::Moved, kLeft + glm::vec2(300, 300));
    r.e->step();
    r.e->step();
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 3u) << "one event a frame while held, the finger still or not";
    for (const auto& h : heard) {
        EXPECT_FALSE(h.ended);
        expectVec(h.axis, {0.70710677f, 0.70710677f}, "clamped to the unit circle");
    }
    expectVec(r.stick("Canvas/LeftStick").knobCentre(), kLeft + glm::vec2(70.710677f),
              "knob on the rim");

    // A second finger works the right stick at the same time; its events carry its own name,
    // and a listener that follows the left stick only keeps the left stick's value.
    r.touch(2, TouchPhase::Began, kRight + glm::vec2(0, -80));
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "LeftJoyStick");
    EXPECT_EQ(heard[1].name, "RightJoyStick");
    expectVec(heard[1].axis, {0, -beyondDeadZone(0.8f, 0.1f)}, "right stick pulled down");
    expectVec({r.ear().followedX, r.ear().followedY}, {0.70710677f, 0.70710677f}, "followed");

    r.touch(1, TouchPhase::Ended, kLeft + glm::vec2(300, 300));
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "LeftJoyStick");
    EXPECT_TRUE(heard[0].ended);
    expectVec(heard[0].axis, {0, 0}, "move-ended carries the centre");
    EXPECT_FALSE(heard[1].ended) << "the right stick is still held";
    expectVec(r.stick("Canvas/LeftStick").knobCentre(), kLeft, "knob back at the centre");

    r.touch(2, TouchPhase::Ended, kRight);
    r.e->step();
    r.e->step();
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 1u) << "one move-ended, then silence";
    EXPECT_EQ(heard[0].name, "RightJoyStick");
    EXPECT_TRUE(heard[0].ended);

    // The mouse drags a stick as a finger does.
    r.e->input().queuePointer(kLeft, true);
    r.e->step();
    r.e->input().queuePointer(kLeft + glm::vec2(-100, 0), std::nullopt);
    r.e->step();
    r.e->input().queuePointer(kLeft + glm::vec2(-100, 0), false);
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 3u);
    expectVec(heard[0].axis, {0, 0}, "pressed at the centre");
    expectVec(heard[1].axis, {-1, 0}, "dragged left");
    EXPECT_TRUE(heard[2].ended);

    // A floating stick's base jumps to where the finger lands.
    ScreenJoystick& left = r.stick("Canvas/LeftStick");
    left.floating = true;
    const glm::vec2 landed = kLeft + glm::vec2(120, -60);
    r.touch(3, TouchPhase::Began, landed);
    r.e->step();
    expectVec(left.baseCentre(), landed, "the base under the finger");
    r.touch(3, TouchPhase::Moved, landed + glm::vec2(0, 50));
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 2u);
    expectVec(heard[0].axis, {0, 0}, "landing is the centre");
    expectVec(heard[1].axis, {0, beyondDeadZone(0.5f, 0.1f)}, "from where it landed");
    r.touch(3, TouchPhase::Ended, landed);
    r.e->step();
    expectVec(left.baseCentre(), kLeft, "home again");
}

TEST(AxisJoystick, NamedAxesReadMinusOneToOneWithDeadZoneAndClamp) {
    struct Case {
        glm::vec2 offset;  // canvas pixels from the centre; travel 100, dead zone 0.2
        float h, v;
    };
    const Case cases[] = {
        {{10, 0}, 0, 0},                                           // inside the dead zone
        {{60, 0}, beyondDeadZone(0.6f, 0.2f), 0},                  // 0.5
        {{0, -100}, 0, -1},                                        // down, at the rim
        {{300, 0}, 1, 0},                                          // far past the rim
        {{-100, 100}, -0.70710677f, 0.70710677f},                  // a diagonal stays on the circle
        {{-35.355339f, -35.355339f}, -0.26516504f, -0.26516504f},  // half way, diagonally
    };
    Rig r;
    int finger = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset (" << c.offset.x << ", " << c.offset.y << ")");
        r.touch(finger, TouchPhase::Began, kFlight);
        r.e->step();
        r.touch(finger, TouchPhase::Moved, kFlight + c.offset);
        r.e->step();
        EXPECT_NEAR(AxisJoystick::axis("PlaneHorizontal"), c.h, 1e-4);
        EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), c.v, 1e-4);
        EXPECT_NEAR(r.ear().planeH, c.h, 1e-4) << "a game update reads this frame's value";
        EXPECT_EQ(AxisJoystick::axis("Nope"), 0);
        EXPECT_EQ(AxisJoystick::axis(""), 0);
        r.touch(finger, TouchPhase::Ended, kFlight + c.offset);
        r.e->step();
        EXPECT_EQ(AxisJoystick::axis("PlaneHorizontal"), 0);
        EXPECT_EQ(AxisJoystick::axis("PlaneVertical"), 0);
        ++finger;
    }
}

TEST(Joystick, ItsFingerOwnsItWhileOtherFingersPressButtons) {
    Rig r;
    ScreenJoystick& flight = r.stick("Canvas/FlightStick");
    ScreenJoystick& left = r.stick("Canvas/LeftStick");
    ScreenJoystick& right = r.stick("Canvas/RightStick");
    r.touch(1, TouchPhase::Began, kFlight + glm::vec2(0, 50));
    r.e->step();
    const float held = beyondDeadZone(0.5f, 0.2f);
    EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), held, 1e-4);

    // A second finger taps the fire button: it clicks, and the stick stays where it is.
    r.touch(2, TouchPhase::Began, kFire);
    r.e->step();
    r.touch(2, TouchPhase::Ended, kFire);
    r.e->step();
    EXPECT_EQ(r.clicks(), std::vector<std::string>{"Canvas/Fire"});
    EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), held, 1e-4);

    // Fingers that went down elsewhere (on the button, on nothing) slide over sticks and never
    // take them; one over the held stick does not take it from its finger either.
    r.touch(3, TouchPhase::Began, kFire);
    r.touch(4, TouchPhase::Began, kNothing);
    r.e->step();
    r.touch(3, TouchPhase::Moved, kLeft);
    r.touch(4, TouchPhase::Moved, kRight);
    r.e->step();
    r.touch(4, TouchPhase::Moved, kFlight + glm::vec2(0, -90));
    r.e->step();
    EXPECT_FALSE(left.engaged());
    EXPECT_FALSE(right.engaged());
    EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), held, 1e-4);
    r.touch(3, TouchPhase::Ended, kLeft);
    r.touch(4, TouchPhase::Ended, kFlight);
    r.e->step();
    EXPECT_EQ(r.clicks().size(), 1u) << "the finger slid off the button";
    EXPECT_TRUE(flight.engaged());

    // A panel drawn over the sticks takes the press.
    r.e->world().findPath("Canvas/Cover")->setActive(true);
    r.touch(5, TouchPhase::Began, kLeft);
    r.e->step();
    EXPECT_FALSE(left.engaged());
    r.touch(5, TouchPhase::Ended, kLeft);
    r.e->world().findPath("Canvas/Cover")->setActive(false);
    r.e->step();
    r.touch(6, TouchPhase::Began, kLeft);
    r.e->step();
    EXPECT_TRUE(left.engaged());
    EXPECT_EQ(left.source(), platform::JoystickSource::Touch);

    r.touch(1, TouchPhase::Ended, kFlight);
    r.e->step();
    EXPECT_EQ(AxisJoystick::axis("PlaneVertical"), 0);
    EXPECT_TRUE(left.engaged()) << "finger 6 still holds the left stick";
}

TEST(Joystick, KeysAndControllerSticksStandInOnADesktop) {
    Rig r;
    auto& in = r.e->input();
    // The arrows ease the flight stick to the rim in 1 / keyResponse = 0.2 s, and back.
    in.queueKey(Key::Up, true);
    r.e->step();
    EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), 5.0f / 60.0f, 1e-4);
    r.e->runFor(0.2);
    EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), 1, 1e-4);
    in.queueKey(Key::Left, true);
    r.e->runFor(0.5);
    EXPECT_NEAR(AxisJoystick::axis("PlaneHorizontal"), -0.70710677f, 1e-4);
    EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), 0.70710677f, 1e-4);
    in.queueKey(Key::Up, false);
    in.queueKey(Key::Left, false);
    r.e->runFor(0.5);
    EXPECT_EQ(AxisJoystick::axis("PlaneHorizontal"), 0);
    EXPECT_EQ(AxisJoystick::axis("PlaneVertical"), 0);

    // The bike's keys leave every joystick alone.
    for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::Space, Key::F, Key::C, Key::N}) {
        in.queueKey(k, true);
    }
    r.e->step();
    EXPECT_EQ(r.take().size(), 0u);
    EXPECT_FALSE(r.stick("Canvas/FlightStick").engaged());
    for (Key k : {Key::W, Key::A, Key::S, Key::D, Key::Space, Key::F, Key::C, Key::N}) {
        in.queueKey(k, false);
    }
    r.e->step();

    // I, J, K, L work the left gesture stick: events while the value eases out and back, then
    // one move-ended once it is home (default keyResponse 6: 10 frames each way).
    in.queueKey(Key::L, true);
    r.e->runFor(0.5);
    in.queueKey(Key::L, false);
    r.e->runFor(0.5);
    auto heard = r.take();
    ASSERT_GE(heard.size(), 2u);
    EXPECT_NEAR(heard[0].axis.x, 0.1f, 1e-4);
    EXPECT_NEAR(heard[29].axis.x, 1, 1e-4);
    EXPECT_TRUE(heard.back().ended);
    EXPECT_EQ(heard.size(), 30u + 9u + 1u) << "held, easing back, ended";

    // The controller's right stick drives the right gesture stick, past its dead zone only.
    in.queueGamepadStick(GamepadStick::Right, {0.05f, 0});
    r.e->step();
    EXPECT_FALSE(r.stick("Canvas/RightStick").engaged());
    in.queueGamepadStick(GamepadStick::Right, {0.6f, 0.8f});
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "RightJoyStick");
    expectVec(heard[0].axis, {0.6f, 0.8f}, "full travel");
    in.queueGamepadStick(GamepadStick::Right, {0, 0});
    r.e->step();
    heard = r.take();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].ended);

    // The left stick drives the flight stick; a finger on it wins over the controller.
    in.queueGamepadStick(GamepadStick::Left, {0.6f, 0});
    r.e->step();
    EXPECT_NEAR(AxisJoystick::axis("PlaneHorizontal"), beyondDeadZone(0.6f, 0.2f), 1e-4);
    EXPECT_EQ(r.stick("Canvas/FlightStick").source(), platform::JoystickSource::Gamepad);
    r.touch(1, TouchPhase::Began, kFlight + glm::vec2(0, 100));
    r.e->step();
    EXPECT_EQ(AxisJoystick::axis("PlaneHorizontal"), 0);
    EXPECT_NEAR(AxisJoystick::axis("PlaneVertical"), 1, 1e-4);
}

TEST(Joystick, ControllerStickThroughTheWindowIsReadAsItStands) {
    // The window also makes the left stick hold arrow keys (for the menus); the flight stick,
    // which listens to both, reads the stick, and glides home when it is let go.
    Rig r;
    platform::SdlInput bridge;
    auto axis = [&](Sint16 value) {
        SDL_Event ev{};
        ev.type = SDL_CONTROLLERAXISMOTION;
        ev.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
        ev.caxis.value = value;
        bridge.handle(ev, r.e->input());
    };
    axis(19660);  // 0.6: past the arrow's mark
    r.e->runFor(0.5);
    EXPECT_TRUE(r.e->input().getKey(Key::Right));
    EXPECT_NEAR(AxisJoystick::axis("PlaneHorizontal"), beyondDeadZone(0.6f, 0.2f), 1e-3);
    axis(7864);  // 0.24: the arrow lets go, the stick is still past the dead zone
    r.e->step();
    const float last = AxisJoystick::axis("PlaneHorizontal");
    EXPECT_NEAR(last, beyondDeadZone(0.24f, 0.2f), 1e-3);
    axis(0);
    for (int i = 0; i < 12; ++i) {
        r.e->step();
        EXPECT_LE(AxisJoystick::axis("PlaneHorizontal"), last) << "no jump on letting go";
    }
    EXPECT_EQ(AxisJoystick::axis("PlaneHorizontal"), 0);
}

namespace {

struct ScriptResult {
    int code;
    std::string output;
};

ScriptResult runScript(Rig& r, const std::string& text) {
    std::ostringstream out;
    platform::ScriptRunner runner(*r.e, out);
    platform::installScriptCommands(*r.e, runner);
    return {runner.runText(text, "joy.txt"), out.str()};
}

}  // namespace

TEST(Joystick, ScriptCommandHoldsByAnyNameThenReleases) {
    Rig r;
    ScriptResult s = runScript(r,
                               "joystick LeftJoyStick 0 1 0.5\n"
                               "expect field Ear JoystickEar.moves == 30\n"
                               "expect field Ear JoystickEar.ends == 1\n"
                               "expect field Ear JoystickEar.followedY == 0\n"
                               "joystick Canvas/RightStick 0.5 -0.5 0.1\n"
                               "expect field Ear JoystickEar.lastName == RightJoyStick\n"
                               "expect field Ear JoystickEar.ends == 2\n"
                               "joystick PlaneVertical 0 -0.5 0.25\n"
                               "expect field Ear JoystickEar.planeV == 0\n");
    EXPECT_EQ(s.code, 0) << s.output;
    const auto& heard = r.ear().heard;
    ASSERT_EQ(heard.size(), 30u + 1 + 6 + 1);
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(heard[i].name, "LeftJoyStick");
        expectVec(heard[i].axis, {0, 1}, "held as the script says");
    }
    EXPECT_TRUE(heard[30].ended);
    expectVec(heard[31].axis, {0.5f, -0.5f}, "by path");

    const std::pair<const char*, const char*> broken[] = {
        {"joystick Nobody 0 0 1\n", "no enabled on-screen joystick goes by \"Nobody\""},
        {"joystick LeftJoyStick 1.5 0 1\n", "x and y from -1 to 1"},
        {"joystick LeftJoyStick 0 0 -1\n", "a number of seconds"},
        {"joystick LeftJoyStick 0 0\n", "usage: joystick NAME X Y SECONDS"},
    };
    for (const auto& [line, message] : broken) {
        s = runScript(r, line);
        EXPECT_EQ(s.code, 2) << line;
        EXPECT_NE(s.output.find(message), std::string::npos) << s.output;
    }
    r.e->world().findPath("Canvas/LeftStick")->setActive(false);
    s = runScript(r, "joystick LeftJoyStick 0 1 0.1\n");
    EXPECT_EQ(s.code, 2) << "a switched-off joystick cannot be held";
}

TEST(Joystick, ScriptHoldReadsOnTheNamedAxisEveryFrame) {
    Rig r;
    std::vector<float> seen;
    struct Watch : platform::Component {
        std::vector<float>* out = nullptr;
        void update() override { out->push_back(AxisJoystick::axis("PlaneVertical")); }
    };
    r.e->world().createObject("Watch").addComponent<Watch>().out = &seen;
    ScriptResult s = runScript(r, "joystick FlightStick 0 -0.5 0.25\n");
    EXPECT_EQ(s.code, 0) << s.output;
    ASSERT_EQ(seen.size(), 15u + 1u);
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_EQ(seen[i], -0.5f);
    }
    EXPECT_EQ(seen.back(), 0) << "released in the frame after the hold";
}

TEST(Joystick, BadDataSaysSoOnceAndStillWorks) {
    Rig r("joysticks_bad.json");
    for (int i = 0; i < 3; ++i) {
        r.e->step();
    }
    const char* lines[] = {
        "UI: \"Loose\" GestureJoystick: it is not under a Canvas, so no finger can reach it",
        "UI: \"Canvas/NoName\" GestureJoystick: joystickName is empty; its events carry its "
        "object's name \"NoName\"",
        "UI: \"Canvas/TwinB\" GestureJoystick: joystickName \"Twin\" is already taken by "
        "\"Canvas/TwinA\"",
        "UI: \"Canvas/Flat\" AxisJoystick: radius must be above 0, got 0; it uses 120",
        "UI: \"Canvas/BadKey\" AxisJoystick: keyUp \"Upp\" is no key name",
        "UI: \"Canvas/BadKey\" AxisJoystick: deadZone must be from 0 to 0.95, got 1.5; it uses "
        "0.95",
        "UI: \"Canvas/Copy\" AxisJoystick: axis name \"H2\" is already taken by \"Canvas/BadKey\"",
        "UI: \"Canvas/Nameless\" AxisJoystick: horizontalAxisName and verticalAxisName are both "
        "empty",
        "UI: \"Canvas/Blind\" Minimap: no camera; it shows an empty frame",
    };
    auto count = [&](const std::string& text) {
        int n = 0;
        for (const auto& l : platform::Log::capturedSince(0)) {
            n += l.text.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    };
    const int before = count("UI: \"");
    for (const char* line : lines) {
        EXPECT_TRUE(r.e.logged(line)) << line;
    }

    // Switched off and on, or worked, they do not say it again.
    r.e->world().findPath("Canvas/NoName")->setActive(false);
    r.e->world().findPath("Canvas/NoName")->setActive(true);
    r.e->input().queueKey(Key::Up, true);
    r.touch(1, TouchPhase::Began, {1720, 200});  // Flat's centre
    r.touch(2, TouchPhase::Began, {200, 200});   // NoName's centre
    r.e->step();
    r.touch(1, TouchPhase::Moved, {1720 + 60, 200});
    r.touch(2, TouchPhase::Moved, {200, 200 + 500});
    r.e->step();
    EXPECT_EQ(count("UI: \""), before);

    // The flat stick travels the fallback 120 px; the unnamed one speaks with its object's name.
    EXPECT_NEAR(AxisJoystick::axis("FlatH"), beyondDeadZone(0.5f, 0.1f), 1e-4);
    EXPECT_EQ(r.ear().lastName, "NoName");
    EXPECT_NEAR(r.ear().lastY, 1, 1e-4);

    // A listener that throws is logged; the others still hear.
    auto token = platform::GestureJoystick::subscribeMoved(
        [](const std::string&, glm::vec2) { throw std::runtime_error("listener broke"); });
    const int moves = r.ear().moves;
    r.e->step();
    platform::GestureJoystick::unsubscribeMoved(token);
    EXPECT_TRUE(
        r.e.logged("UI: a joystick-moved handler failed for joystick \"NoName\": "
                   "listener broke"));
    EXPECT_GT(r.ear().moves, moves);

    // Two joysticks of one name cannot be told apart by a script either.
    ScriptResult s = runScript(r, "joystick Twin 0 1 0.1\n");
    EXPECT_EQ(s.code, 2);
    EXPECT_NE(s.output.find("\"Twin\" names 2 joysticks: \"Canvas/TwinA\" \"Canvas/TwinB\""),
              std::string::npos)
        << s.output;
}
