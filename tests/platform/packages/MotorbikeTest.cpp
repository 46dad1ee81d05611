// The motorbike ridden the way a player rides it: the game's controls write its five inputs each
// frame, on an open pad with a thin wall, a thick one and loose crates (bike_pad.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>

#include "VehicleRig.h"
#include "platform/core/Log.h"
#include "platform/packages/CarAIController.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/physics/Rigidbody.h"

using platform::MotorbikeController;

namespace {

constexpr float kPi = 3.14159265f;

// The defaults are hands off: a designated initialiser such as {.forward = 1} leaves the other
// inputs released, and a bare {} lets the bike roll.
struct Inputs {
    float forward = 0;
    float reverse = 0;
    float steer = 0;
    bool handBrake = false;
    bool shift = false;
};

// Owns one freshly loaded scene and drives its bike. Everything that moves time goes through
// ride(): hold() feeds it constant inputs, timeTo() watches a hold(), and radiusAt() chains
// several rides with cruise() as the throttle. State carries over between calls on the same
// object, so a test that needs a clean start builds a new BikeRide.
class BikeRide {
public:
    explicit BikeRide(const char* scene = "bike_pad.json")
        : rig(std::make_unique<test::VehicleRig>(scene)) {}

    MotorbikeController& bike() { return rig->component<MotorbikeController>("Bike"); }
    platform::Rigidbody& body() { return rig->component<platform::Rigidbody>("Bike"); }
    platform::Node& node() { return rig->object("Bike").node(); }
    glm::vec3 position() { return node().position(); }
    // Degrees from +Z toward +X, the same sense as the yaw given to place(): +Z is 0, +X is 90. It
    // jumps from 180 to -180, so differences have to be wrapped before use.
    float heading() {
        const glm::vec3 f = node().forward();
        return std::atan2(f.x, f.z) * 180 / kPi;
    }
    // Puts the bike at `at`, turned `yaw` degrees from +Z toward +X.
    void place(glm::vec3 at, float yaw) {
        // Sets the pose and leaves the velocity alone, so the tests place the bike before they
        // start riding it.
        body().setRotation(glm::angleAxis(yaw * kPi / 180, glm::vec3(0, 1, 0)));
        body().setPosition(at);
    }
    // The pad is open for half a kilometre behind the bike.
    void faceOpenPad() { place({0, 0, 0}, 180); }

    // Rides `seconds` of frames, the inputs of each frame given by `at(t)`; `each` looks on
    // after every frame.
    void ride(double seconds, const std::function<Inputs(double)>& at,
              const std::function<void(double)>& each = {}) {
        // Rounded, not truncated, so a product that falls just short of a whole number does not
        // lose a frame: 0.5 s is 30 frames, and 1 / 60.0 s is one.
        const int frames = static_cast<int>(std::lround(seconds * 60));
        MotorbikeController& b = bike();
        for (int f = 0; f < frames; ++f) {
            // Taken from the frame index, so no error builds up over a long ride. It starts again
            // from 0 on each call: two rides in a row do not share a clock.
            const double t = f / 60.0;
            const Inputs in = at(t);
            // The inputs go in before the step, so the frame about to run already sees them.
            // `each` is then given the time at the end of that frame, one sixtieth later than `at`
            // was.
            b.forwardThrottle = in.forward;
            b.reverseThrottle = in.reverse;
            b.steeringAmount = in.steer;
            b.handBrake = in.handBrake;
            b.shift = in.shift;
            rig->e->step();
            if (each) {
                each(t + 1 / 60.0);
            }
        }
    }
    void hold(double seconds, Inputs in, const std::function<void(double)>& each = {}) {
        ride(
            seconds, [in](double) { return in; }, each);
    }
    // Throttle that holds `kmh` (a rider easing on and off), with the other inputs of `base`.
    std::function<Inputs(double)> cruise(float kmh, Inputs base = {}) {
        // Reads the live speed each frame, so the returned function must not outlive this object.
        // The throttle is 0.3 at the wanted speed, full from 3.5 km/h below it and shut from 1.5
        // km/h above it. For 100 km/h: at 98 it gives 2 / 5 + 0.3 = 0.7. Any forward value in
        // `base` is overwritten.
        return [this, kmh, base](double) {
            Inputs in = base;
            in.forward = std::clamp((kmh - bike().speedKmh) / 5 + 0.3f, 0.0f, 1.0f);
            return in;
        };
    }
    // Seconds of full throttle (and `shift`) from a standstill to `kmh`; -1 if never.
    double timeTo(float kmh, bool shift = false) {
        // Keeps the first frame that reaches the speed; the ride still runs its full 12 seconds,
        // so the bike is well past that moment when this returns. The caller has to point it at
        // open ground first.
        double reached = -1;
        hold(12, {.forward = 1, .shift = shift}, [&](double t) {
            if (reached < 0 && bike().speedKmh >= kmh) {
                reached = t;
            }
        });
        return reached;
    }
    // The turning radius, metres, after settling into a full-lock turn at `kmh`.
    float radiusAt(float kmh, float steer, bool handBrake = false) {
        // The run-up grows with the speed, 5 s for 30 km/h and 11 s for 90. Two more seconds let
        // the turn settle before half a second of it is measured. The hand brake joins in with the
        // steering, not during the run-up.
        faceOpenPad();
        ride(kmh / 10 + 2, cruise(kmh));
        ride(2, cruise(kmh, {.steer = steer, .handBrake = handBrake}));
        const float before = heading();
        const float v = bike().speed;
        ride(0.5, cruise(kmh, {.steer = steer, .handBrake = handBrake}));
        // Wraps the difference into -180 to 180 degrees: from 170 to -170 is a turn of 20, not
        // -340. That matters here because the bike sets off at heading 180, right on the jump.
        const float turned = std::remainder(heading() - before, 360.0f) * kPi / 180;
        // Arc length over angle. At 8 m/s half a second covers 4 m; having turned 0.5 rad, the
        // radius is 8 m. The sign is that of the turn, positive to the right and negative to the
        // left.
        return v * 0.5f / turned;
    }

    std::unique_ptr<test::VehicleRig> rig;
};

}  // namespace

TEST(MotorbikeRide, PullsAwayStraightAndUprightToItsTopSpeed) {
    BikeRide r;
    r.faceOpenPad();
    // Taken before the first frame, and relative to the parent, so a later difference comes from
    // the wheel itself and not from the bike moving.
    const glm::quat rearAtRest = r.rig->object("Bike/Model/WheelRear").node().localRotation();
    float last = 0, top = 0, worstUp = 1, widest = 0, lowest = 0, highest = 0;
    bool steady = true;
    double to100 = -1;
    r.hold(10, {.forward = 1}, [&](double t) {
        const float kmh = r.bike().speedKmh;
        // Latches: one frame more than 0.1 km/h slower than the one before makes it false for
        // good.
        steady = steady && kmh >= last - 0.1f;
        last = kmh;
        top = std::max(top, kmh);
        if (to100 < 0 && kmh >= 100) {
            to100 = t;
        }
        const glm::vec3 p = r.position();
        worstUp = std::min(worstUp, r.node().up().y);
        // The bike rides along -Z here, so x is purely its drift to the side.
        widest = std::max(widest, std::abs(p.x));
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
    });
    EXPECT_TRUE(steady) << "the speed never drops under full throttle";
    EXPECT_GT(to100, 3.0);
    EXPECT_LT(to100, 6.0) << "0-100 km/h";
    EXPECT_GT(top, 100);
    // 30 m/s is 108 km/h; the extra 0.5 is slack.
    EXPECT_LT(top, 30 * 3.6f + 0.5f) << "never past its top speed";
    EXPECT_GT(worstUp, 0.999f) << "no wobble, no tipping";
    EXPECT_LT(widest, 0.05f) << "straight ahead";
    EXPECT_GT(lowest, -0.02f);
    EXPECT_LT(highest, 0.02f) << "on its wheels at ride height, no bouncing";
    EXPECT_TRUE(r.bike().isGrounded);
    EXPECT_NE(r.rig->object("Bike/Model/WheelRear").node().localRotation(), rearAtRest)
        << "the wheels spin";
}

TEST(MotorbikeRide, NitroPullsHarderAndFasterWhileTheTankLasts) {
    double withoutNitro = 0;
    {
        BikeRide plain;
        plain.faceOpenPad();
        withoutNitro = plain.timeTo(100);
    }
    BikeRide boosted;
    boosted.faceOpenPad();
    double dry = -1;
    int restarts = 0;
    bool was = false;
    double reached = -1;
    boosted.hold(8, {.forward = 1, .shift = true}, [&](double t) {
        const bool on = boosted.bike().boosting;
        if (reached < 0 && boosted.bike().speedKmh >= 100) {
            reached = t;
        }
        // Notes the first frame with an empty tank; the boost input stays held for the rest of the
        // 8 seconds, so what happens on an empty tank is seen too.
        if (dry < 0 && boosted.bike().nitro <= 0) {
            dry = t;
        }
        // Counts the frames where the boost goes from off to on. The first press is left out by t
        // > 0.1: at t = 1/60 `was` is still false, but that is the start and not a restart.
        restarts += on && !was && t > 0.1;
        was = on;
    });
    EXPECT_LT(reached, withoutNitro * 0.7);
    EXPECT_NEAR(dry, 3, 0.1) << "three seconds of boost in a full tank";
    EXPECT_LE(restarts, 2) << "held on an empty tank it comes back only in short bursts";
    boosted.hold(4, {});
    EXPECT_GT(boosted.bike().nitro, 0.3f) << "it fills again off the boost";
    EXPECT_FALSE(boosted.bike().boosting);
}

TEST(MotorbikeRide, SteersEitherWayAndTighterSlowThanFast) {
    struct Case {
        float kmh;
        float steer;
    };
    // First index: 0 for 30 km/h, 1 for 90. Second: 0 for left, 1 for right.
    float radius[2][2] = {};
    const Case cases[] = {{30, 1}, {30, -1}, {90, 1}, {90, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kmh) + " km/h, steering " + std::to_string(c.steer));
        BikeRide r;
        const float rad = r.radiusAt(c.kmh, c.steer);
        // Both factors change sign together: a left turn of radius -6 with steer -1 gives 6. The
        // lean and the bar angle below are checked the same way.
        EXPECT_GT(rad * c.steer, 0) << "turns the way it is steered (right positive)";
        // Nothing steps after the last measured frame, so the lean is still that of the turn.
        EXPECT_GT(r.bike().leanAngle * c.steer, 15) << "leans into the turn";
        EXPECT_GT(r.bike().steerAngle * c.steer, 0) << "the front wheel turns with the bars";
        EXPECT_LT(std::abs(r.bike().leanAngle), r.bike().maxLean + 0.01f);
        EXPECT_GT(r.node().up().y, 0.999f) << "the body itself stays upright";
        radius[c.kmh > 50][c.steer > 0] = std::abs(rad);
    }
    for (int side = 0; side < 2; ++side) {
        EXPECT_LT(radius[0][side], 8) << "tight at 30 km/h";
        // Compared side by side, so a 7 m circle at 30 km/h asks for more than 28 m at 90.
        EXPECT_GT(radius[1][side], radius[0][side] * 4) << "speed-sensitive";
        EXPECT_LT(radius[1][side], 60) << "still turns at 90 km/h";
    }
    EXPECT_NEAR(radius[0][0], radius[0][1], 0.1f) << "left and right alike";
    EXPECT_NEAR(radius[1][0], radius[1][1], 0.5f);
}

TEST(MotorbikeRide, HandBrakeSlidesItRoundATighterTurn) {
    float normal = 0;
    {
        BikeRide gripping;
        normal = gripping.radiusAt(50, 1);
    }
    BikeRide sliding;
    const float tight = sliding.radiusAt(50, 1, true);
    EXPECT_LT(tight, normal * 0.8f);
    // This holds against the throttle: cruise(50) is already fully open at 46.5 km/h and below.
    EXPECT_LT(sliding.bike().speedKmh, 45) << "the rear brake scrubs speed off";
}

TEST(MotorbikeRide, BrakesToAStandHoldsStillAndThenBacksUp) {
    BikeRide r;
    r.faceOpenPad();
    r.ride(12, r.cruise(100));
    // Stops the test here if the run-up fell short, since the time and distance below are meant
    // from 100 km/h.
    ASSERT_GT(r.bike().speedKmh, 98);
    const glm::vec3 from = r.position();
    double stopped = -1;
    glm::vec3 stop{0};
    r.hold(8, {.reverse = 1}, [&](double t) {
        // The speed is signed and the pedal stays down, so it passes through zero and goes
        // negative as the bike backs up. The first frame under 0.05 m/s marks the stop, and the
        // place is kept before reversing moves the bike away from it.
        if (stopped < 0 && r.bike().speed < 0.05f) {
            stopped = t;
            stop = r.position();
        }
    });
    // Without a stop, `stop` would still be the origin and the braking distance would mean
    // nothing.
    ASSERT_GT(stopped, 0);
    EXPECT_LT(stopped, 3.0) << "from 100 km/h";
    EXPECT_LT(glm::distance(from, stop), 40) << "braking distance from 100 km/h";
    EXPECT_NEAR(r.bike().speed, -5, 0.3f) << "held on, it backs up to its reverse top speed";

    // The bike is still rolling backwards at this point; these six seconds let it come to rest
    // before its parked position is taken.
    r.hold(6, {});
    const glm::vec3 parked = r.position();
    r.hold(3, {});
    EXPECT_LT(glm::distance(parked, r.position()), 0.005f) << "stands still, no creeping";
}

TEST(MotorbikeRide, RollsOutAndStandsWithNoPedal) {
    BikeRide r;
    r.faceOpenPad();
    r.ride(6, r.cruise(60));
    double stood = -1;
    r.hold(25, {}, [&](double t) {
        if (stood < 0 && std::abs(r.bike().speed) < 0.01f) {
            stood = t;
        }
    });
    EXPECT_GT(stood, 5.0) << "it rolls a while";
    EXPECT_LT(stood, 20.0) << "and does not slide forever";
    const glm::vec3 p = r.position();
    r.hold(2, {});
    // Exact on purpose: once it stands, two seconds of frames must not change the position at all.
    EXPECT_EQ(r.position(), p);
}

TEST(MotorbikeRide, StopsAtWallsAtTopSpeedWithoutPassingThem) {
    // Head-on into the 0.3 m wall: the bike's nose (1 m ahead of its pivot) stops at the face.
    {
        BikeRide r;
        float deepest = -1e9f, fastest = 0;
        r.hold(12, {.forward = 1, .shift = true}, [&](double) {
            // Looked at after every frame, so a nose that dips into the wall and is pushed out
            // again still counts.
            deepest = std::max(deepest, r.position().z + 1.0f);
            fastest = std::max(fastest, r.bike().speed);
        });
        EXPECT_GT(fastest, 30) << "it hit at nitro speed";
        // 249.85 is the near face of the wall; the other 2 cm are slack.
        EXPECT_LE(deepest, 249.85f + 0.02f) << "never into the wall, never through it";
        EXPECT_GT(r.position().z + 1.0f, 249.5f) << "it stands at the wall";
        EXPECT_NEAR(r.position().x, 0, 0.05f);
        EXPECT_GT(r.node().up().y, 0.999f) << "still on its wheels";
        const glm::vec3 p = r.position();
        r.hold(2, {.forward = 1});
        EXPECT_LT(glm::distance(p, r.position()), 0.02f)
            << "throttle on against it: no shoving through, no shaking";
    }
    // Into the thick wall at 45 degrees: it scrapes along the face and rides off its end.
    {
        BikeRide r;
        // On this line x grows with z, so unhindered it would reach the face at x = 119 at z = 19,
        // well within the wall's length.
        r.place({20, 0, -80}, 45);
        bool alongside = false, inside = false;
        float nearest = 1e9f;
        r.hold(8, {.forward = 1, .shift = true}, [&](double) {
            const glm::vec3 p = r.position();
            // Limits the checks to the stretch beside the wall; past its end the bike may cross x
            // = 119 freely.
            if (std::abs(p.z) < 29) {
                alongside = alongside || p.x > 117;
                nearest = std::min(nearest, 119 - p.x);
                // The wall's thickness, 119 to 121, with 0.2 m added on both sides. `alongside`
                // keeps this from passing for a bike that never came near.
                inside = inside || (p.x > 118.8f && p.x < 121.2f);
            }
        });
        EXPECT_TRUE(alongside) << "it reached the wall";
        EXPECT_FALSE(inside) << "never in or through the wall";
        EXPECT_GT(nearest, 0.2f) << "its side stays out of the face";
        EXPECT_GT(r.position().z, 30) << "slid along and off the end";
        EXPECT_GT(r.node().up().y, 0.99f);
    }
}

TEST(MotorbikeRide, PushesLooseCratesOutOfItsWay) {
    BikeRide r;
    r.place({-30, 0, 0}, 0);
    const glm::vec3 crate = r.rig->object("Pad/Crate1").node().position();
    r.ride(6, r.cruise(40));
    EXPECT_GT(glm::distance(r.rig->object("Pad/Crate1").node().position(), crate), 1.0f);
    EXPECT_GT(r.position().z, 45) << "and rides on past them";
}

TEST(MotorbikeRide, TheSameRideEndsInTheSamePlace) {
    // A ride with the inputs changing every frame, as a player's would.
    auto script = [](double t) {
        // Depends on t alone, so both runs get identical inputs. Steering starts after 2 s, nitro
        // runs from 3 to 5 s, the hand brake comes on for the last 0.4 s of every 3, and from 9 to
        // 10 s the reverse pedal overlaps the light throttle.
        Inputs in;
        in.forward = t < 7 ? 1.0f : 0.3f;
        in.reverse = t > 9 && t < 10 ? 1.0f : 0.0f;
        in.steer = static_cast<float>(std::sin(t * 1.7) * (t > 2 ? 1.0 : 0.0));
        in.handBrake = std::fmod(t, 3.0) > 2.6;
        in.shift = t > 3 && t < 5;
        return in;
    };
    glm::vec3 at[2];
    glm::quat turned[2];
    glm::vec3 moving[2];
    for (int run = 0; run < 2; ++run) {
        BikeRide r;
        r.ride(14, script);
        at[run] = r.position();
        turned[run] = r.node().rotation();
        moving[run] = r.body().velocity;
    }
    // Two bikes that never moved would match as well, so the distance is checked first.
    EXPECT_GT(glm::length(at[0]), 50) << "it went somewhere";
    // Compared with no tolerance: the slightest difference in one frame's arithmetic or order of
    // work would show here.
    EXPECT_EQ(at[0], at[1]);
    EXPECT_EQ(turned[0], turned[1]);
    EXPECT_EQ(moving[0], moving[1]);
}

// What the bike's numbers come to, printed for the notes: 0-100 km/h, top speed, braking
// distance, turning radius by speed.
TEST(MotorbikeHandling, Figures) {
    auto time = [](float kmh, bool nitro) {
        BikeRide r;
        r.faceOpenPad();
        return r.timeTo(kmh, nitro);
    };
    float top = 0;
    {
        BikeRide topRun;
        topRun.faceOpenPad();
        topRun.hold(15, {.forward = 1});
        top = topRun.bike().speedKmh;
    }
    const double to50 = time(50, false), to100 = time(100, false), nitro100 = time(100, true);

    float brakeDistance = 0;
    {
        BikeRide braking;
        braking.faceOpenPad();
        braking.ride(12, braking.cruise(100));
        const glm::vec3 from = braking.position();
        // Goes one frame at a time, so braking ends on the frame the bike stops; a longer hold
        // would have it backing up and spoil the distance.
        while (braking.bike().speed > 0.05f) {
            braking.hold(1 / 60.0, {.reverse = 1});
        }
        brakeDistance = glm::distance(from, braking.position());
    }

    std::printf("motorbike: 0-50 km/h %.2f s, 0-100 km/h %.2f s (%.2f s on nitro), top %.1f km/h\n",
                to50, to100, nitro100, top);
    std::printf("motorbike: braking 100-0 km/h %.1f m\n", brakeDistance);
    for (float kmh : {20.0f, 40.0f, 60.0f, 80.0f, 100.0f}) {
        BikeRide r;
        const float rad = r.radiusAt(kmh, 1);
        std::printf("motorbike: full lock at %3.0f km/h: radius %5.1f m, lean %4.1f deg\n", kmh,
                    rad, r.bike().leanAngle);
        EXPECT_GT(rad, 1.5f);
        EXPECT_LT(rad, 80);
    }
    EXPECT_LT(to100, 6.0);
    EXPECT_GT(top, 100);
    EXPECT_LT(brakeDistance, 40);
}

namespace {

// `components` is JSON spliced into the bike's component list, `what` names the case, and `line`
// is the message expected after the object and controller prefix.
struct BadBike {
    const char* what;
    const char* components;
    const char* line;
};

// Test names and failure lines show the case by what it is.
void PrintTo(const BadBike& c, std::ostream* out) {
    *out << c.what;
}

class MotorbikeBadData : public ::testing::TestWithParam<BadBike> {};

}  // namespace

TEST_P(MotorbikeBadData, OneLineAndTheBikeStaysParked) {
    const BadBike& c = GetParam();
    test::TempDir dir;
    const std::string file = (dir.path() / "bad_bike.json").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before the scene loader opens it.
    std::ofstream(file) << R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
      {"name": "Rider", "children": [{"name": "Bike", "components": [)"
                        << c.components << "]}]}]}";
    // Marks the log's position before the engine starts, so the count below leaves out lines from
    // earlier tests.
    const std::size_t since = platform::Log::capturedTotal();
    test::TestEngine e{MP_TEST_SCENES, true};
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(file, error)) << error;
    auto* bike = e->world().findPath("Rider/Bike")->getComponent<MotorbikeController>();
    ASSERT_NE(bike, nullptr);
    // Asks it to drive; without throttle, staying in place would prove nothing.
    bike->forwardThrottle = 1;
    e->runFor(2);
    EXPECT_TRUE(e.logged(std::string("PACKAGES: \"Rider/Bike\": MotorbikeController: ") + c.line))
        << e.lastError();
    int lines = 0;
    for (const auto& l : platform::Log::capturedSince(since)) {
        lines += l.text.find("PACKAGES: \"Rider/Bike\"") != std::string::npos;
    }
    // Two seconds of frames and still one line: the complaint is made once, not per frame.
    EXPECT_EQ(lines, 1);
    EXPECT_LT(std::abs(e->world().findPath("Rider/Bike")->node().position().z), 0.01f)
        << "it does not drive";
}

namespace {

// Apart from the first, the cases have a body and a collider and spoil one value or setting. The
// axle case puts the front at z = -0.7 and the rear at 0.7, while forward is +Z.
const BadBike kBadBikes[] = {{"no body", R"({"type": "MotorbikeController"})",
                              "it needs a Rigidbody on its object; the bike stays parked"},
                             {"kinematic", R"({"type": "Rigidbody", "isKinematic": true},
                {"type": "BoxCollider", "size": [0.5, 0.8, 2], "center": [0, 0.75, 0]},
                {"type": "MotorbikeController"})",
                              "its Rigidbody is kinematic"},
                             {"no mass", R"({"type": "Rigidbody", "mass": 0},
                {"type": "BoxCollider", "size": [0.5, 0.8, 2], "center": [0, 0.75, 0]},
                {"type": "MotorbikeController"})",
                              "its Rigidbody's mass 0 is not a positive number"},
                             {"no wheels", R"({"type": "Rigidbody", "mass": 200},
                {"type": "BoxCollider", "size": [0.5, 0.8, 2], "center": [0, 0.75, 0]},
                {"type": "MotorbikeController", "wheelRadius": 0})",
                              "wheelRadius must be above 0"},
                             {"wheels the wrong way round", R"({"type": "Rigidbody", "mass": 200},
                {"type": "BoxCollider", "size": [0.5, 0.8, 2], "center": [0, 0.75, 0]},
                {"type": "MotorbikeController", "frontAxle": [0, 0.31, -0.7],
                 "rearAxle": [0, 0.31, 0.7]})",
                              "frontAxle must lie ahead of rearAxle"}};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Cases, MotorbikeBadData, ::testing::ValuesIn(kBadBikes),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             // GoogleTest does not accept spaces in test names, so "no body"
                             // becomes "no_body". The names must also stay distinct after the
                             // change.
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(MotorbikeRide, AnInputThatIsNotANumberIsTakenAsNothing) {
    BikeRide r;
    r.faceOpenPad();
    r.ride(2, [](double) { return Inputs{.forward = 1, .steer = std::nanf("")}; });
    EXPECT_TRUE(r.rig->e.logged(
        "PACKAGES: \"Bike\": MotorbikeController: steeringAmount is not a number; taken as 0"));
    // Also catches a NaN that got into the position, since comparing with NaN is false and fails
    // the check.
    EXPECT_LT(std::abs(r.position().x), 0.01f) << "straight on";
    EXPECT_GT(r.bike().speed, 5);
}

TEST(MotorbikeRide, RidingIntoACarAtTopSpeedNeverPassesThroughIt) {
    // The van of the ring scene, its driver off, standing broadside on open ground.
    test::VehicleRig rig("car_loop.json");
    platform::SceneObject& van = rig.object("Traffic/Van");
    // Switched off before the van is activated, so the driver gets no frame in which to pull away.
    van.getComponent<platform::CarAIController>()->setEnabled(false);
    van.setActive(true);
    auto& vanBody = rig.component<platform::Rigidbody>("Traffic/Van");
    // The quarter turn lays the van's length along x, across the bike's path, and leaves its 2 m
    // width along z.
    vanBody.setRotation(glm::angleAxis(kPi / 2, glm::vec3(0, 1, 0)));
    vanBody.setPosition({70, 0, 0});
    auto& bikeBody = rig.component<platform::Rigidbody>("Bike");
    bikeBody.setRotation(glm::quat(1, 0, 0, 0));
    bikeBody.setPosition({70, 0, -90});
    auto& bike = rig.component<MotorbikeController>("Bike");
    // Set once, as the loop below only steps and leaves the inputs as they are.
    bike.forwardThrottle = 1;
    bike.shift = true;
    float fastest = 0, deepest = -1e9f;
    for (int f = 0; f < 8 * 60; ++f) {
        rig.e->step();
        fastest = std::max(fastest, bike.speed);
        // The bike's nose against the van's far side (the van is 2 m wide).
        deepest = std::max(
            deepest, rig.object("Bike").node().position().z + 1 - (van.node().position().z + 1));
    }
    EXPECT_GT(fastest, 28) << "it hit at speed";
    EXPECT_LT(deepest, -1.5f) << "its nose never got into the van, let alone through";
    // It was placed at z = 0, so its z is the distance it was pushed.
    EXPECT_GT(van.node().position().z, 0.3f) << "it shoved the van (whose tyres hold it)";
    EXPECT_GT(rig.object("Bike").node().up().y, 0.99f);
}
