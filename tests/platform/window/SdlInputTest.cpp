// SDL's events as the game receives them: the mouse as one finger, real fingers with small ids,
// keys with Escape as Back, game controllers, and positions in screen pixels from the bottom
// left, whatever the window's pixel density.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/input/Input.h"
#include "platform/window/SdlInput.h"

using platform::Input;
using platform::Key;
using platform::SdlInput;
using platform::TouchPhase;

namespace {

// x and y are window units from the top left, as SDL reports them. which names the source device:
// 0 is used for an ordinary mouse, SDL_TOUCH_MOUSEID for a mouse event that SDL derived from a
// touch.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
    return e;
}

// x and y are fractions of the window from 0 to 1, measured from the top left, unlike the mouse's
// window units. The default device 1 plays a real touch screen, as opposed to SDL_MOUSE_TOUCHID.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.touchId = device;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A repeat other than 0 marks the events SDL sends while a key is simply kept down.
SDL_Event key(bool down, SDL_Keycode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat;
    return e;
}

SDL_Event padButton(bool down, Uint8 button) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = button;
    return e;
}

SDL_Event padAxis(Uint8 axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// Looks a touch up by id, so the tests need not know the order of the list. Gives null when no
// touch has that id; the pointer leads into the input's own list, so fetch it anew after each
// beginFrame.
const platform::Touch* touch(const Input& in, int id) {
    for (const auto& t : in.touches()) {
        if (t.id == id) {
            return &t;
        }
    }
    return nullptr;
}

}  // namespace

TEST(SdlInput, MouseIsOneFingerInDrawablePixelsFromTheBottomLeft) {
    Input in;
    SdlInput bridge;
    // A high-density screen: 2 drawable pixels per window unit.
    bridge.setSizes({640, 360}, {1280, 720});
    // handle() only passes the event on; the touch shows up with the next beginFrame. Window point
    // (100, 60) doubles to (200, 120) pixels, and turning y upward gives 720 - 120 = 600.
    ASSERT_TRUE(bridge.handle(mouseButton(true, 100, 60), in));
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1u);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_EQ(in.touches()[0].position, glm::vec2(200, 720 - 120));
    EXPECT_TRUE(in.pointerDown());
    EXPECT_EQ(in.pointerPosition(), glm::vec2(200, 600));

    bridge.handle(mouseMove(110, 60), in);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    // Ten window units to the right are 20 drawable pixels.
    EXPECT_EQ(in.touches()[0].deltaPosition, glm::vec2(20, 0));

    bridge.handle(mouseButton(false, 110, 60), in);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(in.pointerUp());

    // Moving with the button up moves the pointer and no finger.
    bridge.handle(mouseMove(10, 10), in);
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0u);
    EXPECT_EQ(in.pointerPosition(), glm::vec2(20, 700));
}

TEST(SdlInput, EventsSdlMadeUpFromTheOtherDeviceAreDropped) {
    Input in;
    SdlInput bridge;
    bridge.setSizes({800, 600}, {800, 600});
    // SDL can send a finger as a mouse event too, and the mouse as a finger. If both copies were
    // taken, one press would count as two touches. False tells the caller that the event was not
    // used.
    EXPECT_FALSE(bridge.handle(mouseButton(true, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), in));
    EXPECT_FALSE(bridge.handle(mouseMove(6, 6, SDL_TOUCH_MOUSEID), in));
    EXPECT_FALSE(bridge.handle(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), in));
    // This one comes from the real mouse, but only the left button acts as a finger.
    EXPECT_FALSE(bridge.handle(mouseButton(true, 5, 5, SDL_BUTTON_RIGHT), in));
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0u);
    EXPECT_FALSE(in.pointerHeld());
}

TEST(SdlInput, FingersTakeTheLowestFreeIdAndTheFirstDrivesThePointer) {
    Input in;
    SdlInput bridge;
    bridge.setSizes({1000, 500}, {1000, 500});
    // SDL's ids 900 and 901 become 0 and 1 in order of arrival. The first lands at x = 0.25 * 1000
    // = 250 and, 0.2 * 500 = 100 from the top, at y = 500 - 100 = 400; the second at (750, 200) in
    // the same way.
    bridge.handle(finger(SDL_FINGERDOWN, 900, 0.25f, 0.2f), in);
    bridge.handle(finger(SDL_FINGERDOWN, 901, 0.75f, 0.6f), in);
    in.beginFrame();
    ASSERT_NE(touch(in, 0), nullptr);
    ASSERT_NE(touch(in, 1), nullptr);
    EXPECT_LT(glm::distance(touch(in, 0)->position, glm::vec2(250, 400)), 1e-3f);
    EXPECT_LT(glm::distance(touch(in, 1)->position, glm::vec2(750, 200)), 1e-3f);
    EXPECT_LT(glm::distance(in.pointerPosition(), glm::vec2(250, 400)), 1e-3f);
    EXPECT_TRUE(in.pointerDown());

    bridge.handle(finger(SDL_FINGERMOTION, 901, 0.8f, 0.6f), in);
    in.beginFrame();
    EXPECT_EQ(touch(in, 1)->phase, TouchPhase::Moved);
    EXPECT_LT(glm::distance(in.pointerPosition(), glm::vec2(250, 400)), 1e-3f)
        << "only the first finger moves it";

    bridge.handle(finger(SDL_FINGERUP, 900, 0.25f, 0.2f), in);
    in.beginFrame();
    EXPECT_EQ(touch(in, 0)->phase, TouchPhase::Ended);
    EXPECT_TRUE(in.pointerUp());
    // Finger 901 still holds id 1, so the newcomer gets the freed 0 and not 2. The frame in
    // between lets the game see the first finger's Ended before the id begins again.
    bridge.handle(finger(SDL_FINGERDOWN, 902, 0.5f, 0.5f), in);
    in.beginFrame();
    ASSERT_NE(touch(in, 0), nullptr) << "the freed id is handed out again";
    EXPECT_EQ(touch(in, 0)->phase, TouchPhase::Began);
}

TEST(SdlInput, KeysMapToGameKeysAndRepeatsAreIgnored) {
    struct Case {
        SDL_Keycode code;
        Key key;
    };
    // Several SDL keys may share one game key: Escape and the Android back key are both Back, and
    // the keypad's Enter and digits count as the main ones.
    const Case cases[] = {
        {SDLK_ESCAPE, Key::Back},    {SDLK_AC_BACK, Key::Back}, {SDLK_UP, Key::Up},
        {SDLK_LEFT, Key::Left},      {SDLK_SPACE, Key::Space},  {SDLK_RETURN, Key::Enter},
        {SDLK_KP_ENTER, Key::Enter}, {SDLK_LSHIFT, Key::Shift}, {SDLK_RCTRL, Key::Control},
        {SDLK_F12, Key::F12},        {SDLK_w, Key::W},          {SDLK_a, Key::A},
        {SDLK_7, Key::Num7},         {SDLK_KP_3, Key::Num3},    {SDLK_KP_0, Key::Num0},
    };
    // Each case gets a fresh input and bridge, so no key held in one case can hide the press in
    // the next.
    for (const Case& c : cases) {
        Input in;
        SdlInput bridge;
        ASSERT_TRUE(bridge.handle(key(true, c.code), in)) << c.code;
        in.beginFrame();
        EXPECT_TRUE(in.getKeyDown(c.key)) << c.code;
        bridge.handle(key(true, c.code, 1), in);  // auto-repeat
        // The repeat must not look like a second press, yet the key has to stay held.
        in.beginFrame();
        EXPECT_FALSE(in.getKeyDown(c.key)) << c.code;
        EXPECT_TRUE(in.getKey(c.key)) << c.code;
        bridge.handle(key(false, c.code), in);
        in.beginFrame();
        EXPECT_TRUE(in.getKeyUp(c.key)) << c.code;
    }
    Input in;
    SdlInput bridge;
    // F5 has no game key, so the event is refused and is left to the caller.
    EXPECT_FALSE(bridge.handle(key(true, SDLK_F5), in));
}

TEST(SdlInput, ControllerAPressesAtThePointerAndBIsBack) {
    Input in;
    SdlInput bridge;
    bridge.setSizes({800, 600}, {800, 600});
    // No mouse button is down here; the move only places the pointer, at (300, 600 - 100) = (300,
    // 500). Button A then puts a finger down at that spot besides pressing Enter, so it can press
    // whatever the pointer is over.
    bridge.handle(mouseMove(300, 100), in);
    bridge.handle(padButton(true, SDL_CONTROLLER_BUTTON_A), in);
    bridge.handle(padButton(true, SDL_CONTROLLER_BUTTON_B), in);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown(Key::Enter));
    EXPECT_TRUE(in.getKeyDown(Key::Back));
    ASSERT_EQ(in.touchCount(), 1u);
    EXPECT_EQ(in.touches()[0].position, glm::vec2(300, 500));
    bridge.handle(padButton(false, SDL_CONTROLLER_BUTTON_A), in);
    bridge.handle(padButton(false, SDL_CONTROLLER_BUTTON_B), in);
    in.beginFrame();
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(in.getKeyUp(Key::Back));
    // The controller's own Back button leads to the same key as B. B was released in the frame
    // before, so this press counts as a new one.
    bridge.handle(padButton(true, SDL_CONTROLLER_BUTTON_BACK), in);
    bridge.handle(padButton(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT), in);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown(Key::Back));
    EXPECT_TRUE(in.getKeyDown(Key::Left));
}

TEST(SdlInput, StickHoldsArrowsWithSomeSlack) {
    Input in;
    SdlInput bridge;
    const struct {
        Uint8 axis;
        Sint16 value;
        bool right, left, down;
    } steps[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, false, false, false},  // resting thumb
        {SDL_CONTROLLER_AXIS_LEFTX, 20000, true, false, false},
        {SDL_CONTROLLER_AXIS_LEFTX, 12000, true, false, false},  // still past the lower mark
        {SDL_CONTROLLER_AXIS_LEFTX, 5000, false, false, false},
        {SDL_CONTROLLER_AXIS_LEFTX, -30000, false, true, false},
        {SDL_CONTROLLER_AXIS_LEFTY, 25000, false, true, true},   // SDL's y grows downward
        {SDL_CONTROLLER_AXIS_RIGHTX, 30000, false, true, true},  // the right one holds no key
    };
    // The rows run in order on one bridge, and each starts from the state the last one left. 12000
    // keeps Right held only because 20000 came first: a press needs a mark somewhere above 8000,
    // while letting go needs one below 12000, so a trembling thumb does not make the key flicker.
    // Left stays true in the last two rows because the left stick's x is still at -30000.
    for (const auto& s : steps) {
        bridge.handle(padAxis(s.axis, s.value), in);
        in.beginFrame();
        EXPECT_EQ(in.getKey(Key::Right), s.right) << s.value;
        EXPECT_EQ(in.getKey(Key::Left), s.left) << s.value;
        EXPECT_EQ(in.getKey(Key::Down), s.down) << s.value;
        EXPECT_FALSE(in.getKey(Key::Up)) << s.value;
    }
}

TEST(SdlInput, ControllerButtonsWithoutAKeyAreThePadKeysAndTriggersHoldPastHalfWay) {
    Input in;
    SdlInput bridge;
    const std::pair<Uint8, Key> buttons[] = {
        {SDL_CONTROLLER_BUTTON_Y, Key::PadY},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::PadLB},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::PadRB},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, Key::PadL3},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, Key::PadR3},
    };
    for (const auto& [button, k] : buttons) {
        bridge.handle(padButton(true, button), in);
        in.beginFrame();
        EXPECT_TRUE(in.getKeyDown(k)) << platform::keyName(k);
        // Names must turn back into the same key, so that a key stored by its name is found again.
        EXPECT_EQ(platform::keyFromName(platform::keyName(k)), k);
        bridge.handle(padButton(false, button), in);
        in.beginFrame();
        EXPECT_TRUE(in.getKeyUp(k)) << platform::keyName(k);
    }
    const struct {
        Sint16 value;
        bool held;
    } pulls[] = {{8000, false}, {20000, true}, {12000, true}, {5000, false}, {32767, true}};
    // As with the stick, the order matters: 12000 is less than half of 32767 but still holds after
    // 20000. The last pull leaves the trigger held, which gives releaseAll something to let go of.
    for (const auto& p : pulls) {
        bridge.handle(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, p.value), in);
        in.beginFrame();
        EXPECT_EQ(in.getKey(Key::PadRT), p.held) << p.value;
        EXPECT_FALSE(in.getKey(Key::PadLT)) << p.value;
    }
    // The bridge must forget that the trigger was held, not just send the key up. Otherwise the
    // next full pull would look like no change and give no new press.
    bridge.releaseAll(in);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyUp(Key::PadRT));
    bridge.handle(padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767), in);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyDown(Key::PadRT)) << "a pull after focus comes back counts again";
}

TEST(SdlInput, BothSticksReachInputAsTheyStandYUp) {
    Input in;
    SdlInput bridge;
    // Values are divided by 32767: 16384 gives 0.50002, hence the tolerance, while -32767 gives
    // exactly -1. -32768 comes to just over 1 once y is turned upward and is cut to 1. 8192
    // downward becomes -0.25.
    bridge.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384), in);
    bridge.handle(padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768), in);  // pushed away: SDL's up
    bridge.handle(padAxis(SDL_CONTROLLER_AXIS_RIGHTX, -32767), in);
    bridge.handle(padAxis(SDL_CONTROLLER_AXIS_RIGHTY, 8192), in);
    in.beginFrame();
    using platform::GamepadStick;
    EXPECT_NEAR(in.gamepadStick(GamepadStick::Left).x, 0.5f, 1e-4);
    EXPECT_EQ(in.gamepadStick(GamepadStick::Left).y, 1) << "clamped, and up is positive";
    EXPECT_EQ(in.gamepadStick(GamepadStick::Right).x, -1);
    EXPECT_NEAR(in.gamepadStick(GamepadStick::Right).y, -0.25f, 1e-4);
    bridge.releaseAll(in);
    in.beginFrame();
    // No axis event brought the sticks back to the middle; releaseAll must centre them itself, or
    // a character would keep walking while the window is away.
    EXPECT_EQ(in.gamepadStick(GamepadStick::Left), glm::vec2(0));
    EXPECT_EQ(in.gamepadStick(GamepadStick::Right), glm::vec2(0));
}

TEST(SdlInput, LettingGoOfEverythingOnFocusLoss) {
    Input in;
    SdlInput bridge;
    bridge.setSizes({800, 600}, {800, 600});
    bridge.handle(key(true, SDLK_UP), in);
    bridge.handle(mouseButton(true, 10, 10), in);
    bridge.handle(finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f), in);
    in.beginFrame();
    // The mouse and the real finger make two touches; the key adds none.
    ASSERT_EQ(in.touchCount(), 2u);
    bridge.releaseAll(in);
    in.beginFrame();
    EXPECT_TRUE(in.getKeyUp(Key::Up));
    EXPECT_FALSE(in.getKey(Key::Up));
    for (const auto& t : in.touches()) {
        // Canceled and not Ended, because a lift over a button would click it, and losing focus is
        // no click.
        EXPECT_EQ(t.phase, TouchPhase::Canceled);
    }
    EXPECT_FALSE(in.pointerHeld());
    // A button let go of while the window was away does not send a second up.
    bridge.handle(mouseButton(false, 10, 10), in);
    in.beginFrame();
    // The cancelled touches are gone after their one frame, and the late button up finds no mouse
    // finger left to end.
    EXPECT_EQ(in.touchCount(), 0u);
}
