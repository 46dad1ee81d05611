// The aircraft controls and camera set-up on the aircraft fixture (flight.json), flown as a
// player flies: the flight stick, the held fire button and its key, the camera and weapon
// buttons.
#include <gtest/gtest.h>

#include "ControlsRig.h"
#include "platform/packages/AircraftCameraManager.h"
#include "platform/packages/AircraftController.h"
#include "platform/packages/AircraftWeapon.h"
#include "platform/packages/AxisJoystick.h"
#include "platform/packages/WeaponController.h"
#include "world/PlayerController.h"

using platform::AircraftController;
using platform::Key;

namespace {

// Prefix of the on-screen control paths; each test appends a control's name, as in kSet + "Fire".
const std::string kSet = "Canvas/FlightControls/";

// GoogleTest builds a new fixture object for each test, so each one starts with a freshly loaded
// rig and no volleys, held keys or camera choice carry over.
class Flight : public ::testing::Test {
protected:
    AircraftController& flight() { return r.component<AircraftController>("Player"); }
    platform::AircraftWeapon& guns() {
        return r.component<platform::AircraftWeapon>("Player/Weapons/Guns");
    }

    test::ControlsRig r{"flight.json"};
};

}  // namespace

TEST_F(Flight, TheStickFliesTheAircraftEveryFrameWithThePullBackInverted) {
    // Both flags start at the opposite of what is expected below, so the checks pass only if the
    // controls really write them.
    auto& stick = r.component<platform::AxisJoystick>(kSet + "FlightStick");
    // Whatever else wrote them, the controls write their own each frame.
    flight().simpleControl = false;
    flight().directVelocity = true;
    // One stick position feeds four values: x = 0.5 goes to axisInput.x and turnInput, while y =
    // -0.8 reaches throttleInput unchanged and axisInput.y negated, as 0.8.
    stick.hold({0.5f, -0.8f});
    r.frames(2);
    EXPECT_TRUE(flight().simpleControl);
    EXPECT_FALSE(flight().directVelocity);
    EXPECT_EQ(flight().axisInput, glm::vec2(0.5f, 0.8f));
    EXPECT_EQ(flight().turnInput, 0.5f);
    EXPECT_EQ(flight().throttleInput, -0.8f);
    // The hold has to end first, so that the key alone accounts for the next readings.
    stick.releaseHold();
    // The arrow keys are the flight stick's on a desktop.
    r.key(Key::Up, true);
    r.run(1);
    EXPECT_EQ(flight().throttleInput, 1);
    EXPECT_EQ(flight().axisInput.y, -1);
    r.key(Key::Up, false);
    r.run(1);
    EXPECT_EQ(flight().throttleInput, 0);

    // Switched off, the controls leave the aircraft's inputs as they are.
    r.component<game::PlayerController>("Player").Active = false;
    // A stick held at x = -1 would give a turnInput of -1, so a surviving 0.25 shows that nothing
    // wrote to it during the three frames.
    flight().turnInput = 0.25f;
    stick.hold({-1, 1});
    r.frames(3);
    EXPECT_EQ(flight().turnInput, 0.25f);
}

TEST_F(Flight, HoldingFireLaunchesEveryFrameAndLettingGoStopsAtOnce) {
    for (bool byKey : {false, true}) {
        // Read again in each pass, because both passes share one rig and the volley count keeps
        // growing.
        const int before = guns().volleys;
        int finger = -1;
        if (byKey) {
            r.key(Key::F, true);
        } else {
            finger = r.touch(kSet + "Fire");
        }
        r.frames(1);
        EXPECT_EQ(guns().volleys, before + 1) << "the frame it goes down";
        // One volley in the first frame plus nine here makes ten, so no frame is skipped or
        // counted twice.
        r.frames(9);
        EXPECT_EQ(guns().volleys, before + 10);
        if (byKey) {
            r.key(Key::F, false);
        } else {
            r.lift(finger);
        }
        r.frames(1);
        EXPECT_EQ(guns().volleys, before + 10) << "nothing in the frame it is let go";
        r.frames(10);
        EXPECT_EQ(guns().volleys, before + 10);
    }
}

TEST_F(Flight, TheCameraButtonGoesRoundTheChaseAndCockpitCamerasAndTheWeaponButtonTheWeapons) {
    auto& view = r.component<platform::AircraftCameraManager>("CameraRig");
    // Fatal on a mismatch, since the lines below index the list.
    ASSERT_EQ(view.cameras.size(), 3u) << "the chase camera, then the indicator's cockpits";
    EXPECT_EQ(view.cameras[1].get(), &r.object("Player/Cockpit"));
    EXPECT_EQ(view.cameras[2].get(), &r.object("Player/Tail"));
    // The chase camera is current at the start, so the first press leads to the cockpit and the
    // third wraps round to it again.
    const char* order[] = {"Player/Cockpit", "Player/Tail", "ChaseCamera"};
    for (const char* next : order) {
        r.press(kSet + "CameraSwitch");
        EXPECT_EQ(view.currentCamera(), &r.object(next));
    }
    r.key(Key::C, true);
    r.frames(1);
    r.key(Key::C, false);
    r.frames(1);
    EXPECT_EQ(view.currentCamera(), &r.object("Player/Cockpit")) << "by its key";

    auto& weapons = r.component<platform::WeaponController>("Player");
    r.press(kSet + "Weapon");
    EXPECT_EQ(weapons.current(), &r.component<platform::AircraftWeapon>("Player/Weapons/Rockets"));
    // The button has moved from the guns to the rockets; the key takes the next step, back to the
    // guns.
    r.key(Key::Q, true);
    r.frames(1);
    EXPECT_EQ(weapons.current(), &guns());
}

TEST_F(Flight, WithoutAFlightControllerTheControlsFireNothing) {
    auto& parked = r.component<game::PlayerController>("Glider");
    auto& gun = r.component<platform::AircraftWeapon>("Glider/Guns");
    // Fire is called directly, without a button, and must neither launch a volley nor leave an
    // engine error.
    parked.Fire(true);
    r.frames(5);
    EXPECT_EQ(gun.volleys, 0);
    EXPECT_EQ(r.e.lastError(), "");
}
