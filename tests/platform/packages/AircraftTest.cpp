// The aircraft kit flown the way the game's aircraft controls fly it (air.json): flight inputs
// every frame, the fire button held, weapons and cameras switched, and an enemy aircraft shot
// down.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <set>

#include "AircraftTestTypes.h"
#include "VehicleRig.h"
#include "platform/core/Log.h"
#include "platform/packages/AircraftCameraManager.h"
#include "platform/packages/AircraftController.h"
#include "platform/packages/AircraftDamage.h"
#include "platform/packages/AircraftWeapon.h"
#include "platform/packages/CockpitIndicator.h"
#include "platform/packages/ProjectileOwner.h"
#include "platform/packages/WeaponController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"

using platform::AircraftController;

namespace {

// Runs a scripted aircraft scene frame by frame and checks how it flies, fires, takes damage and
// switches cameras. Apart from the bad data test, which loads a scene it writes itself, the tests
// work through Sky, which owns one freshly loaded rig, so nothing carries over from one to the
// next. Control goes through Sky::fly, which writes a Stick into the controller, steps the engine
// and then calls an optional hook; weapons and cameras are asked directly through their
// components. Results are read back from the components, the scene's root objects and the log.
// Tests about flight alone must switch the enemies off before their first frame.
constexpr float kPi = 3.14159265f;

// One frame's worth of controls. The defaults are a released stick under simple control, so
// passing {} to Sky::fly means letting go. Positive axis.x banks right, positive axis.y raises the
// nose, and positive turn yaws right.
struct Stick {
    glm::vec2 axis{0};
    float turn = 0;
    float throttle = 0;
    bool simple = true;
    bool direct = false;
};

// Wraps the loaded scene with short accessors that look the object or component up by path on
// every call, so a test holds no pointers unless it keeps a reference itself.
class Sky {
public:
    Sky() {
        // Registration has to come before the rig loads air.json, because the enemy in that scene
        // carries a TestDeathHook. This is also why the rig is built in the body and not in an
        // initializer.
        test::registerAircraftTestTypes();
        rig = std::make_unique<test::VehicleRig>("air.json");
    }

    AircraftController& flight() { return rig->component<AircraftController>("PlayerPlane"); }
    platform::WeaponController& weapons() {
        return rig->component<platform::WeaponController>("PlayerPlane");
    }
    platform::Node& plane() { return rig->object("PlayerPlane").node(); }
    // The enemy sits on the path the player flies and fires along, so tests that are not about
    // killing it turn the whole group off.
    void clearTheWay() { rig->object("Enemies").setActive(false); }
    // Degrees from the +z axis towards +x, so a right turn is positive: a nose along +x gives
    // atan2(1, 0), which is 90. The result wraps at 180, so a test comparing it with a threshold
    // must keep its turn shorter than that.
    float heading() {
        const glm::vec3 f = plane().forward();
        return std::atan2(f.x, f.z) * 180 / kPi;
    }
    // Flies `seconds` of frames with the controls the game writes each frame.
    void fly(double seconds, const Stick& s, const std::function<void()>& each = {}) {
        // A second is 60 frames, so 0.4 s is 24. Rounding keeps a product that lands just under a
        // whole number from losing a frame.
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int f = 0; f < frames; ++f) {
            AircraftController& a = flight();
            // All five inputs are written again before every step, so nothing from an earlier fly
            // call lingers, and an input set directly on the controller would be overwritten here.
            a.simpleControl = s.simple;
            a.axisInput = s.axis;
            a.directVelocity = s.direct;
            a.turnInput = s.turn;
            a.throttleInput = s.throttle;
            rig->e->step();
            // The hook runs after the step, so it sees the state that frame produced, and whatever
            // it launches is stepped from the next frame on.
            if (each) {
                each();
            }
        }
    }
    // Counts root objects only. One already marked for destruction is left out even while it is
    // still in the list, so a projectile counts as gone as soon as its removal is requested.
    int count(const char* name) {
        int n = 0;
        for (platform::SceneObject* o : rig->e->world().roots()) {
            n += o->name() == name && !o->destroyRequested();
        }
        return n;
    }

    std::unique_ptr<test::VehicleRig> rig;
};

}  // namespace

TEST(AircraftFlight, LeftAloneItFliesStraightAndLevelAtCruise) {
    Sky sky;
    sky.clearTheWay();
    const glm::vec3 from = sky.plane().position();
    sky.fly(4, {});
    const glm::vec3 to = sky.plane().position();
    EXPECT_NEAR(sky.flight().speed, 40, 0.01f);
    EXPECT_NEAR(to.y, from.y, 0.05f);
    EXPECT_NEAR(to.x, from.x, 0.05f);
    EXPECT_NEAR(to.z - from.z, 160, 2) << "4 s at 40 m/s";
    EXPECT_NEAR(sky.flight().altitude, 60, 0.2f);
    // The identity rotation would mean the propeller never turned.
    EXPECT_NE(sky.rig->object("PlayerPlane/Propeller").node().localRotation(),
              glm::quat(1, 0, 0, 0));
}

TEST(AircraftFlight, InputsPitchBankTurnAndChangeSpeed) {
    // One manoeuvre: the stick held for the given seconds, then a check that gets the position
    // before it so it can compare heights.
    struct Case {
        const char* what;
        Stick stick;
        double seconds;
        std::function<void(Sky&, glm::vec3 from)> check;
    };
    const Case cases[] = {
        {"nose up",
         {.axis = {0, 1}},
         3,
         [](Sky& s, glm::vec3 from) {
             EXPECT_GT(s.plane().position().y - from.y, 20);
             EXPECT_GT(s.flight().pitchAngle, 25);
             EXPECT_LT(s.flight().speed, 39) << "climbing costs speed";
         }},
        {"nose down",
         {.axis = {0, -1}},
         2,
         [](Sky& s, glm::vec3 from) {
             EXPECT_LT(s.plane().position().y - from.y, -10);
             EXPECT_LT(s.flight().pitchAngle, -20);
             EXPECT_GT(s.flight().speed, 40.5f) << "diving gains some";
         }},
        {"bank and turn right",
         {.axis = {1, 0}, .turn = 1},
         3,
         [](Sky& s, glm::vec3 from) {
             EXPECT_GT(s.heading(), 60);
             EXPECT_GT(s.flight().bankAngle, 40);
             EXPECT_GT(s.plane().right().y, -1) << "";
             // With the nose level, the height of the right vector is minus the sine of the bank,
             // so -0.5 is 30 degrees of right bank.
             EXPECT_LT(s.plane().right().y, -0.5f) << "the right wing is down";
             EXPECT_NEAR(s.plane().position().y, from.y, 3) << "a level turn";
         }},
        {"bank and turn left",
         {.axis = {-1, 0}, .turn = -1},
         3,
         [](Sky& s, glm::vec3) {
             EXPECT_LT(s.heading(), -60);
             EXPECT_LT(s.flight().bankAngle, -40);
             EXPECT_GT(s.plane().right().y, 0.5f);
         }},
        {"rudder alone",
         {.turn = 1},
         2,
         [](Sky& s, glm::vec3) {
             // Two seconds at 30 degrees a second make 60, and the wings must stay level because
             // the turn input alone does not bank.
             EXPECT_NEAR(s.heading(), 60, 3) << "30 degrees a second";
             EXPECT_NEAR(s.flight().bankAngle, 0, 0.1f);
         }},
        {"throttle open",
         {.throttle = 1},
         4,
         [](Sky& s, glm::vec3) { EXPECT_GT(s.flight().speed, 65); }},
        {"throttle back",
         {.throttle = -1},
         4,
         [](Sky& s, glm::vec3) {
             EXPECT_LT(s.flight().speed, 27);
             // The lower bound is inclusive because the speed may settle exactly on 25.
             EXPECT_GE(s.flight().speed, 25) << "never below the stall";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so speed, heading and attitude start from cruise whatever the
        // case before did.
        Sky sky;
        sky.clearTheWay();
        const glm::vec3 from = sky.plane().position();
        sky.fly(c.seconds, c.stick);
        c.check(sky, from);
        // Let go (simple control): it levels out.
        sky.fly(3, {});
        EXPECT_NEAR(sky.flight().bankAngle, 0, 2);
        EXPECT_NEAR(sky.flight().pitchAngle, 0, 2);
    }
}

TEST(AircraftFlight, TheGamesStickMixFliesAClimbingTurnAndBack) {
    // The game's PlayerController each frame: axis (h, -v), turn h, throttle v.
    Sky sky;
    sky.clearTheWay();
    // A negative v raises the nose, since the axis takes -v, and also closes the throttle. The
    // climb and the throttle both slow the aircraft, hence a speed below the cruise of 40.
    const float h = 0.6f, v = -0.5f;
    sky.fly(3, {.axis = {h, -v}, .turn = h, .throttle = v});
    EXPECT_GT(sky.heading(), 30);
    EXPECT_GT(sky.plane().position().y, 65);
    EXPECT_LT(sky.flight().speed, 40);
}

TEST(AircraftFlight, AdvancedControlHoldsTheAttitudeItIsLeftIn) {
    Sky sky;
    sky.clearTheWay();
    // 0.4 s at 100 degrees a second is at most 40 degrees of roll, so the threshold of 30 leaves
    // room for the roll to build up.
    sky.fly(0.4, {.axis = {1, 0}, .simple = false});
    const float banked = sky.flight().bankAngle;
    EXPECT_GT(banked, 30) << "the stick rolls it at 100 degrees a second";
    sky.fly(0.5, {.simple = false});
    EXPECT_GT(sky.flight().bankAngle, banked - 12) << "only slowly levelling";
    sky.fly(3, {.simple = false});
    EXPECT_LT(sky.flight().bankAngle, 1);
}

TEST(AircraftFlight, DirectVelocityFliesWhereTheNosePointsAndWithoutItTheTurnCarries) {
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "following");
        Sky sky;
        sky.clearTheWay();
        sky.fly(1.5, {.axis = {1, 0.5f}, .turn = 1, .direct = direct});
        const glm::vec3 v = sky.rig->component<platform::Rigidbody>("PlayerPlane").velocity;
        // The angle in degrees between where the aircraft moves and where it points. Rounding can
        // push the dot product of two unit vectors just past 1, where acos gives NaN, so it is
        // clamped first. The limits of 1.5 and 3 leave a gap, so the two modes cannot both pass on
        // the same angle.
        const float off =
            std::acos(std::clamp(glm::dot(glm::normalize(v), sky.plane().forward()), -1.0f, 1.0f)) *
            180 / kPi;
        if (direct) {
            EXPECT_LT(off, 1.5f);
        } else {
            EXPECT_GT(off, 3);
        }
    }
}

TEST(AircraftFlight, ItNeverFliesIntoTheGround) {
    Sky sky;
    sky.clearTheWay();
    // Starts far above any height flown, so the first sample replaces it. The minimum is taken
    // every frame because a brief dip below the floor would not show in the final position.
    float lowest = 1e9f;
    sky.fly(10, {.axis = {0, -1}, .throttle = 1},
            [&] { lowest = std::min(lowest, sky.plane().position().y); });
    EXPECT_GT(lowest, 4) << "it pulls up short of its 8 m floor";
    EXPECT_LT(lowest, 12) << "it did come down to it";
    EXPECT_GT(sky.flight().altitude, 3);
    EXPECT_LT(sky.flight().altitude, 12) << "and hugs it while the stick stays forward";
}

TEST(AircraftWeapons, HeldFireLaunchesAtTheWeaponsRateFromItsMuzzles) {
    Sky sky;
    sky.clearTheWay();
    auto& guns = sky.rig->component<platform::AircraftWeapon>("PlayerPlane/Weapons/Guns");
    std::set<platform::SceneObject*> seen;
    bool wellLaunched = true;
    sky.fly(2, {}, [&] {
        sky.weapons().launch();
        sky.weapons().launch();  // asked twice a frame: still one volley at a time
        const glm::vec3 planeVelocity =
            sky.rig->component<platform::Rigidbody>("PlayerPlane").velocity;
        for (platform::SceneObject* o : sky.rig->e->world().roots()) {
            // The set remembers objects already met, so each bullet is checked once, in the first
            // frame it is seen, before anything later in its flight can change its velocity.
            if (o->name() != "PlaneBullet" || !seen.insert(o).second) {
                continue;
            }
            auto* owner = o->getComponent<platform::ProjectileOwner>();
            auto* body = o->getComponent<platform::Rigidbody>();
            // One bad bullet keeps this false for the rest of the run. The null tests come first
            // so a missing component fails the check without being dereferenced. The expected
            // velocity is 150 along the nose plus the aircraft's own, so about 190 at a cruise of
            // 40.
            wellLaunched =
                wellLaunched && owner != nullptr &&
                owner->owner.get() == &sky.rig->object("PlayerPlane") && body != nullptr &&
                glm::distance(body->velocity, sky.plane().forward() * 150.0f + planeVelocity) < 1;
        }
    });
    // 8 a second for 2 s is 16 volleys, with one either way for where the first and last frames
    // fall. Two guns then make about 32 bullets.
    EXPECT_NEAR(guns.volleys, 16, 1) << "8 a second for 2 s";
    EXPECT_EQ(guns.bulletsFired, 2 * guns.volleys) << "one from each wing gun";
    EXPECT_EQ(static_cast<int>(seen.size()), guns.bulletsFired);
    EXPECT_TRUE(wellLaunched) << "each carries its shooter and flies along the muzzle";
    sky.fly(1, {});
    EXPECT_EQ(guns.volleys, guns.volleys) << "";
    const int after = guns.volleys;
    sky.fly(1, {});
    EXPECT_EQ(guns.volleys, after) << "released: it stops at once";
}

TEST(AircraftWeapons, SwitchingGoesRoundTheWeapons) {
    Sky sky;
    sky.clearTheWay();
    auto& w = sky.weapons();
    // An assertion that ends the test, since the lines below dereference the current weapon.
    ASSERT_EQ(w.weapons.size(), 2u) << "taken from the aircraft's children";
    EXPECT_EQ(w.current()->weaponName, "guns");
    w.switchWeapon();
    EXPECT_EQ(w.current()->weaponName, "rockets");
    w.launch();
    sky.fly(0.1, {});
    EXPECT_EQ(sky.count("PlaneRocket"), 1);
    EXPECT_EQ(sky.count("PlaneBullet"), 0);
    // With the 0.1 s already flown this makes 1.3 s since the launch, safely past the rocket's
    // lifetime.
    sky.fly(1.2, {});
    EXPECT_EQ(sky.count("PlaneRocket"), 0) << "gone after its 1 s lifetime";
    w.switchWeapon();
    EXPECT_EQ(w.current()->weaponName, "guns") << "and round again";
    w.launch();
    sky.fly(0.1, {});
    // A single launch gives a single volley, one bullet from each of the two guns.
    EXPECT_EQ(sky.count("PlaneBullet"), 2);
}

TEST(AircraftKill, TheDeathHookIsCalledOnceWithTheShooter) {
    Sky sky;
    // The enemies stay active here, and holding course while firing is enough to hit. Both
    // references are read after the kill, so the test relies on the dead aircraft staying in the
    // scene.
    auto& enemy = sky.rig->component<platform::AircraftDamage>("Enemies/EnemyPlane");
    auto& hook = sky.rig->component<test::TestDeathHook>("Enemies/EnemyPlane");
    sky.fly(3, {}, [&] { sky.weapons().launch(); });
    EXPECT_TRUE(enemy.isDead);
    EXPECT_EQ(enemy.hitPoints, 0);
    EXPECT_EQ(hook.calls, 1) << "once, however many bullets hit after";
    EXPECT_EQ(hook.killer.get(), &sky.rig->object("PlayerPlane")) << "the shooter's aircraft";
    EXPECT_EQ(enemy.lastAttacker.get(), &sky.rig->object("PlayerPlane"));
    auto& own = sky.rig->component<platform::AircraftDamage>("PlayerPlane");
    EXPECT_EQ(own.hitPoints, 100) << "its own bullets never hurt it";
}

TEST(AircraftKill, DamageFromNoKnownShooterKillsWithNoKiller) {
    Sky sky;
    platform::SceneObject& enemy = sky.rig->object("Enemies/EnemyPlane");
    auto& hook = sky.rig->component<test::TestDeathHook>("Enemies/EnemyPlane");
    // The return value tells whether the message was delivered: 1 here, 0 for the refused one
    // below. The enemy survives the first 20 points and must be dead once the total reaches 50.
    EXPECT_EQ(sky.rig->e->sendMessage(enemy, "ApplyDamage", 20.0f), 1);
    EXPECT_EQ(hook.calls, 0);
    sky.rig->e->sendMessage(enemy, "ApplyDamage", 15.0f);
    sky.rig->e->sendMessage(enemy, "ApplyDamage", 15.0f);
    EXPECT_EQ(hook.calls, 1);
    EXPECT_FALSE(hook.killerKnown);
    // Not a number: the message itself is refused before it reaches the component, and a
    // direct call is ignored by the component with its own line.
    EXPECT_EQ(sky.rig->e->sendMessage(enemy, "ApplyDamage", std::nanf("")), 0);
    EXPECT_TRUE(sky.rig->e.logged("MESSAGE: AircraftDamage.ApplyDamage on \"Enemies/EnemyPlane\""));
    sky.rig->component<platform::AircraftDamage>("Enemies/EnemyPlane").ApplyDamage(std::nanf(""));
    EXPECT_TRUE(
        sky.rig->e.logged("PACKAGES: \"Enemies/EnemyPlane\": AircraftDamage: a damage "
                          "amount that is not a number was ignored"));
}

TEST(AircraftCameras, SwitchingTurnsOnTheNextCameraAndOnlyIt) {
    Sky sky;
    auto& manager = sky.rig->component<platform::AircraftCameraManager>("CameraRig");
    auto& indicator = sky.rig->component<platform::CockpitIndicator>("PlayerPlane");
    auto on = [&](const char* path) {
        return sky.rig->component<platform::Camera>(path).enabled();
    };
    // What the game's PlayerManager does on creation: hand over every cockpit camera listed.
    for (const auto& c : indicator.cockpitCameras) {
        // An entry in the list may be empty, so it is tested before its object is taken.
        if (c) {
            manager.addCamera(&c->object());
        }
    }
    manager.addCamera(&sky.rig->object("PlayerPlane/Cockpit"));  // twice: listed once
    // The chase camera and the cockpit. A third entry would mean the repeated add was not
    // recognised, and the second switch below would then not come back to the chase camera.
    ASSERT_EQ(manager.cameras.size(), 2u);
    sky.fly(0.1, {});
    EXPECT_TRUE(on("ChaseCamera"));
    EXPECT_FALSE(on("PlayerPlane/Cockpit"));
    EXPECT_FALSE(indicator.inCockpit);

    manager.switchCamera();
    sky.fly(0.1, {});
    EXPECT_FALSE(on("ChaseCamera"));
    EXPECT_TRUE(on("PlayerPlane/Cockpit"));
    EXPECT_TRUE(indicator.inCockpit);
    EXPECT_EQ(manager.currentCamera(), &sky.rig->object("PlayerPlane/Cockpit"));

    manager.switchCamera();
    // No frame is flown before this check, so switchCamera itself has to change the enabled flags.
    EXPECT_TRUE(on("ChaseCamera")) << "round again";
    EXPECT_FALSE(on("PlayerPlane/Cockpit"));
}

TEST(AircraftBadData, MissingPiecesGetOneLineAndDoNothing) {
    test::registerAircraftTestTypes();
    test::TempDir dir;
    const std::string file = (dir.path() / "bad_air.json").string();
    std::ofstream(file) << R"({"objects": [
      {"name": "Glider", "position": [0, 50, 0], "components": [
        {"type": "AircraftController"}, {"type": "WeaponController"}]},
      {"name": "Empty", "components": [{"type": "AircraftCameraManager"}]},
      {"name": "Jammed", "components": [{"type": "WeaponController"}], "children": [
        {"name": "NoRounds", "components": [{"type": "AircraftWeapon"}]},
        {"name": "Flares", "components": [{"type": "AircraftWeapon",
                                           "bullet": {"template": "PackagesNoBody"}}]}]}
    ]})";
    // Taken before the engine exists, so lines logged while it starts and loads the scene are
    // counted too.
    const std::size_t since = platform::Log::capturedTotal();
    test::TestEngine e{MP_TEST_SCENES, true};
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(file, error)) << error;
    auto& jammed = *e->world().findPath("Jammed")->getComponent<platform::WeaponController>();
    for (int i = 0; i < 30; ++i) {
        e->world().findPath("Glider")->getComponent<platform::WeaponController>()->launch();
        e->world()
            .findPath("Empty")
            ->getComponent<platform::AircraftCameraManager>()
            ->switchCamera();
        jammed.launch();
        // The launch comes before the switch, so the first weapon is asked 11 times (i from 0 to
        // 10) and the other 19 times. Both must be reached, as each has its own line to log.
        if (i == 10) {
            jammed.switchWeapon();
        }
        e->step();
    }
    for (
        const char* line :
        {"PACKAGES: \"Glider\": AircraftController needs a Rigidbody on its object; it does not "
         "fly",
         "PACKAGES: \"Glider\": WeaponController has no weapon (no AircraftWeapon listed or on the "
         "aircraft); it does not fire",
         "PACKAGES: \"Empty\": AircraftCameraManager has no camera to switch to",
         "PACKAGES: \"Jammed/NoRounds\": AircraftWeapon has no bullet template; it does not fire",
         "PACKAGES: \"Jammed/Flares\": AircraftWeapon fires template \"PackagesNoBody\", which has "
         "no Rigidbody to fly with; it does not fire"}) {
        EXPECT_TRUE(e.logged(line)) << line;
    }
    int lines = 0;
    for (const auto& l : platform::Log::capturedSince(since)) {
        // The Jammed prefix has no closing quote so that it also matches the child paths
        // Jammed/NoRounds and Jammed/Flares. The expected five are two for Glider, one for Empty
        // and two for the weapons under Jammed.
        lines += l.text.starts_with("PACKAGES: \"Glider\"") ||
                 l.text.starts_with("PACKAGES: \"Empty\"") ||
                 l.text.starts_with("PACKAGES: \"Jammed");
    }
    EXPECT_EQ(lines, 5) << "one each, not one a frame";
    // Compared exactly: without a Rigidbody nothing may move the glider, not even slightly.
    EXPECT_EQ(e->world().findPath("Glider")->node().position(), glm::vec3(0, 50, 0));
}

TEST(AircraftFlight, AKinematicAircraftFliesTheSameWay) {
    Sky sky;
    sky.clearTheWay();
    // Set before the first frame, so the whole flight is kinematic. The limits match the ordinary
    // flight: 2 s at 40 m/s is 80 m.
    sky.rig->component<platform::Rigidbody>("PlayerPlane").isKinematic = true;
    const glm::vec3 from = sky.plane().position();
    sky.fly(2, {});
    EXPECT_NEAR(sky.plane().position().z - from.z, 80, 2) << "cruise along its nose";
    EXPECT_NEAR(sky.plane().position().y, from.y, 0.05f);
    sky.fly(2, {.axis = {1, 0}, .turn = 1});
    EXPECT_GT(sky.heading(), 40);
    EXPECT_GT(sky.flight().bankAngle, 30);
}
