// The AI cars of the car-physics package on a walled ring road (car_loop.json), switched on the
// way the level's play button switches them on, and one driving along the navigation mesh
// (car_nav.json).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <ostream>
#include <vector>

#include "VehicleRig.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"
#include "platform/nav/NavigationModule.h"
#include "platform/packages/CarAIController.h"
#include "platform/packages/CarController.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/physics/Rigidbody.h"

using platform::CarAIController;
using platform::CarController;

namespace {

constexpr float kPi = 3.14159265f;

// What the level's play button does: every AI driver of the scene, found by its registered name.
int switchOnAiCars(platform::Engine& e) {
    // Looked up by name as the button does it, so a driver type that was never registered gives 0
    // rather than a crash.
    const platform::TypeDesc* driver = platform::TypeRegistry::instance().find("CarAIController");
    if (driver == nullptr) {
        return 0;
    }
    int n = 0;
    for (platform::Component* c : e.world().findObjectsOfType(*driver)) {
        c->setEnabled(true);
        ++n;
    }
    return n;
}

// Height is left out, so a car's pivot and a way-point at different heights still compare by their
// distance on the ground.
float flatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

// On the ring road: outside the block (15 m) and clear of the outer walls (30 m).
bool onRing(glm::vec3 p) {
    // The larger of the two coordinates measures distance on a square ring: (22.5, 3) gives 22.5,
    // which is on the road. The point tested is the pivot, so 0.9 m is kept from each wall for the
    // car's width.
    const float r = std::max(std::abs(p.x), std::abs(p.z));
    return r > 15.9f && r < 29.1f;
}

// What a drive looked like, gathered frame by frame. The flags latch: one bad frame spoils them
// for the rest of the drive. The order lists each way-point as the car starts heading for it, not
// as it arrives.
struct Lap {
    std::vector<int> order;
    bool wellReached = true;
    bool stayedOnRing = true;
    bool upright = true;
    bool reversed = false;
};

class Ring : public ::testing::Test {
protected:
    CarAIController& ai(const char* car = "Traffic/Taxi") {
        return rig.component<CarAIController>(car);
    }
    CarController& car(const char* car = "Traffic/Taxi") {
        return rig.component<CarController>(car);
    }
    glm::vec3 at(const char* car = "Traffic/Taxi") { return rig.object(car).node().position(); }
    glm::vec3 waypoint(int i) {
        return rig.object("Routes/Ring/WP" + std::to_string(i)).node().position();
    }
    // Steps frames until `done` or `seconds`, watching the car's way-points as it goes.
    bool drive(Lap& lap, double seconds, const std::function<bool()>& done,
               const char* which = "Traffic/Taxi", int offset = 0) {
        // The index moves on when a way-point is reached, so the old value names the point just
        // left. The offset turns an index in the car's own list into a scene number: with offset
        // 2, index 3 is WP1, as (3 + 2) % 4 = 1.
        int last = ai(which).currentWaypoint;
        const int frames = static_cast<int>(seconds * 60);
        // The condition is asked before each step and once more at the end, so it must have no
        // side effects; if it already holds, no frame is run.
        for (int f = 0; f < frames && !done(); ++f) {
            rig.e->step();
            const glm::vec3 p = at(which);
            lap.stayedOnRing = lap.stayedOnRing && onRing(p);
            // The height of the up vector is the cosine of the tilt, so 0.98 allows about 11
            // degrees.
            lap.upright = lap.upright && rig.object(which).node().up().y > 0.98f;
            lap.reversed = lap.reversed || ai(which).reversing;
            if (ai(which).currentWaypoint != last) {
                const int reachedPoint = (last + offset) % 4;
                lap.wellReached = lap.wellReached && flatDistance(p, waypoint(reachedPoint)) < 10;
                last = ai(which).currentWaypoint;
                lap.order.push_back(last);
            }
        }
        return done();
    }

    // GoogleTest builds a new fixture for each test, so each one starts from a freshly loaded
    // scene.
    test::VehicleRig rig{"car_loop.json"};
};

}  // namespace

TEST_F(Ring, SwitchedOnTheyDriveTheirLoopInOrderRoundAndRound) {
    // The van drives the same ring from the other side, its way-points listed one by one, its
    // wheels placed by numbers rather than nodes.
    rig.object("Traffic/Van").setActive(true);
    // The van has to be active before this call for the count to be 2.
    ASSERT_EQ(switchOnAiCars(*rig.e), 2);
    Lap taxi, van;
    float closest = 1e9f;
    int lastVan = ai("Traffic/Van").currentWaypoint;
    // At most 60 s of driving. The loop ends once both cars have two laps, so a car that finishes
    // first goes on recording; the exact lists below therefore also need the other to finish
    // before it reaches another way-point.
    const int frames = 60 * 60;
    for (int f = 0; f < frames && (ai().laps < 2 || ai("Traffic/Van").laps < 2); ++f) {
        rig.e->step();
        for (auto [lap, which] : {std::pair{&taxi, "Traffic/Taxi"}, {&van, "Traffic/Van"}}) {
            const glm::vec3 p = at(which);
            lap->stayedOnRing = lap->stayedOnRing && onRing(p);
            lap->upright = lap->upright && rig.object(which).node().up().y > 0.98f;
            lap->reversed = lap->reversed || ai(which).reversing;
        }
        closest = std::min(closest, flatDistance(at(), at("Traffic/Van")));
        // A way-point is recorded when it differs from the last one recorded. The inner test
        // leaves out the starting index 0, so the list opens with 1, while a later return to 0 is
        // kept.
        if (taxi.order.empty() || ai().currentWaypoint != taxi.order.back()) {
            if (!(taxi.order.empty() && ai().currentWaypoint == 0)) {
                taxi.order.push_back(ai().currentWaypoint);
            }
        }
        if (ai("Traffic/Van").currentWaypoint != lastVan) {
            lastVan = ai("Traffic/Van").currentWaypoint;
            van.order.push_back(lastVan);
        }
    }
    const std::vector<int> twice = {1, 2, 3, 0, 1, 2, 3, 0};
    EXPECT_EQ(taxi.order, twice) << "the taxi's way-points, two laps";
    EXPECT_EQ(van.order, twice) << "the van's (its own list: WP2, WP3, WP0, WP1)";
    EXPECT_GE(ai().laps, 2);
    // Two laps of four way-points: reaching 0, 1, 2, 3 twice makes 8, and each arrival adds one
    // entry to the order above.
    EXPECT_EQ(ai().reached, 8);
    for (const Lap* lap : {&taxi, &van}) {
        EXPECT_TRUE(lap->stayedOnRing) << "no scraping the block or the walls";
        EXPECT_TRUE(lap->upright);
        EXPECT_FALSE(lap->reversed) << "clean laps, no getting stuck";
    }
    EXPECT_GT(closest, 10) << "half a lap apart all the way";
    EXPECT_GT(car().speed, 5) << "still driving";
}

TEST_F(Ring, StandsWhileSwitchedOffAndDrivesOnWhenSwitchedOn) {
    const glm::vec3 parked = at();
    rig.run(3);
    EXPECT_LT(glm::distance(at(), parked), 0.01f) << "off from the start: it stands";

    ai().setEnabled(true);
    Lap lap;
    // Stops in the middle of a leg, so that the switch-off finds the car moving and with a
    // way-point still ahead of it.
    ASSERT_TRUE(drive(lap, 20, [&] { return ai().currentWaypoint == 2 && at().x < 10; }));
    ai().setEnabled(false);
    rig.run(4);
    EXPECT_LT(std::abs(car().speed), 0.05f) << "switched off, it brakes to a stand";
    const glm::vec3 stood = at();
    rig.run(3);
    EXPECT_LT(glm::distance(at(), stood), 0.01f) << "and stays";
    // Switching off must not reset the route, or the car would start again from another way-point
    // below.
    EXPECT_EQ(ai().currentWaypoint, 2);

    ai().setEnabled(true);
    ASSERT_TRUE(drive(lap, 20, [&] { return ai().currentWaypoint != 2; }));
    EXPECT_EQ(ai().currentWaypoint, 3) << "it drove on to the way-point it was heading for";
    EXPECT_LT(flatDistance(at(), waypoint(2)), 10);
}

TEST_F(Ring, BacksOffAndTriesAgainWhenItIsStuckAgainstAWall) {
    // Nose to the outer wall, its first way-point behind it: it cannot turn in the room it has.
    auto& body = rig.component<platform::Rigidbody>("Traffic/Taxi");
    // The half turn points the car towards negative z. With its nose 2.3 m ahead of the pivot, z =
    // -27.2 puts the nose at -29.5, half a metre from the wall.
    body.setRotation(glm::angleAxis(kPi, glm::vec3(0, 1, 0)));
    body.setPosition({10, 0, -27.2f});
    ai().setEnabled(true);
    Lap lap;
    EXPECT_TRUE(drive(lap, 30, [&] { return ai().currentWaypoint == 1; }))
        << "it got out and on to its way-point";
    // Without this the test would also pass if the car had simply found room to turn.
    EXPECT_TRUE(lap.reversed);
    EXPECT_TRUE(lap.upright);
}

TEST(CarAIRing, TheBikeInItsWayIsNeverDrivenThrough) {
    struct Case {
        const char* what;
        bool avoid;
    };
    for (const Case c : {Case{"slowing for it", true}, Case{"ramming it", false}}) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, so the bike shoved in one run cannot affect the other.
        test::VehicleRig r("car_loop.json");
        auto& bikeBody = r.component<platform::Rigidbody>("Bike");
        // The quarter turn faces the bike along positive x, so the taxi, coming along the same
        // line from x = 0, meets its tail.
        bikeBody.setRotation(glm::angleAxis(kPi / 2, glm::vec3(0, 1, 0)));
        bikeBody.setPosition({14, 0, -22.5f});
        auto& driver = r.component<CarAIController>("Traffic/Taxi");
        driver.avoidObstacles = c.avoid;
        driver.setEnabled(true);
        float closest = 1e9f;
        for (int f = 0; f < 8 * 60; ++f) {
            r.e->step();
            closest = std::min(closest, flatDistance(r.object("Traffic/Taxi").node().position(),
                                                     r.object("Bike").node().position()));
        }
        // The taxi's nose is 2.3 m ahead of its pivot, the bike's tail 1 m behind its own.
        EXPECT_GT(closest, 3.2f) << "never into or through the bike";
        if (c.avoid) {
            // The upper limit shows that the taxi came close; one that never moved would stay
            // about 14 m away and pass the check above.
            EXPECT_LT(closest, 8.0f) << "it drove up to it";
            EXPECT_LT(std::abs(r.object("Bike").node().position().x - 14), 0.1f)
                << "and did not touch it";
        } else {
            EXPECT_GT(r.object("Bike").node().position().x, 15) << "it shoved the bike along";
        }
    }
}

TEST_F(Ring, SetDownMidLoopItJoinsTheLegItIsOn) {
    // On the north leg heading west: its way is to WP2, not back round to WP0.
    auto& body = rig.component<platform::Rigidbody>("Traffic/Taxi");
    body.setRotation(glm::angleAxis(-kPi / 2, glm::vec3(0, 1, 0)));
    body.setPosition({10, 0, 22.5f});
    ai().setEnabled(true);
    Lap lap;
    ASSERT_TRUE(drive(lap, 20, [&] { return lap.order.size() >= 2; }));
    // The first entry is the driver's choice of a leg, made without reaching anything, and the
    // second is the arrival at WP2. That is why wellReached says nothing here.
    EXPECT_EQ(lap.order, (std::vector<int>{2, 3})) << "heading for WP2 from the start, then WP3";
    EXPECT_FALSE(lap.reversed);
}

TEST_F(Ring, ARouteDrivenOnceEndsAtItsLastWayPointAndStandsThere) {
    ai().loop = false;
    ai().setEnabled(true);
    Lap lap;
    ASSERT_TRUE(drive(lap, 40, [&] { return ai().finished; }));
    // Without the loop the index stays at 3 after the last arrival, so no 0 follows and no lap is
    // counted.
    EXPECT_EQ(lap.order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ai().laps, 0);
    // Speed and place are checked after five more seconds, so the car must stay at the end, not
    // just pass it.
    rig.run(5);
    EXPECT_LT(flatDistance(at(), waypoint(3)), 8);
    EXPECT_LT(std::abs(car().speed), 0.05f);
}

TEST(CarAINavigation, DrivesToADestinationRoundTheWallAlongTheNavigationMesh) {
    test::VehicleRig rig("car_nav.json");
    ASSERT_TRUE(rig.e->module<platform::NavigationModule>()->hasNavMesh());
    auto& ai = rig.component<CarAIController>("Car");
    const glm::vec3 goal = rig.object("Goal").node().position();
    // The wall is tested as a band 1.6 m deep around z = 0. At 60 steps a second a car would need
    // 96 m/s to jump over it between two samples.
    bool crossed = false;
    float eastmost = -1e9f;
    for (int f = 0; f < 40 * 60 && !ai.finished; ++f) {
        rig.e->step();
        const glm::vec3 p = rig.object("Car").node().position();
        eastmost = std::max(eastmost, p.x);
        // Through the wall would be crossing z = 0 west of its end at x = 15.
        crossed = crossed || (std::abs(p.z) < 0.8f && p.x < 15);
    }
    EXPECT_TRUE(ai.finished);
    EXPECT_LT(flatDistance(rig.object("Car").node().position(), goal), 6);
    EXPECT_FALSE(crossed);
    EXPECT_GT(eastmost, 15) << "round the wall's east end";

    // The destination moves: the car plans again and follows.
    rig.object("Goal").node().setPosition({-25, 0, 30});
    // Time for the new plan to clear the finished flag; if it were still set, the wait below would
    // end at once without any driving.
    rig.run(1.5);
    EXPECT_FALSE(ai.finished);
    ASSERT_TRUE(rig.e.until([&] { return ai.finished; }, 30));
    EXPECT_LT(flatDistance(rig.object("Car").node().position(), {-25, 0, 30}), 6);
}

namespace {

// One faulty car: the components are JSON put into the scene text as they stand, and the line is
// the text expected in the log after the object's path.
struct BadCar {
    const char* what;
    const char* components;
    const char* line;
};

const BadCar kBadCars[] = {
    {"no car", R"({"type": "Rigidbody", "mass": 1000},
      {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
      {"type": "CarAIController", "waypoints": [{"ref": "Spot"}]})",
     "CarAIController needs a CarController on its object; it does not drive"},
    {"no route", R"({"type": "Rigidbody", "mass": 1000},
      {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
      {"type": "CarController"}, {"type": "CarAIController"})",
     "CarAIController has no route (waypoints, path and destination are all empty, or the path "
     "has no children); the car stands"},
    {"a path without points", R"({"type": "Rigidbody", "mass": 1000},
      {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
      {"type": "CarController"}, {"type": "CarAIController", "path": {"ref": "Spot"}})",
     "CarAIController has no route"},
    {"nowhere to plan", R"({"type": "Rigidbody", "mass": 1000},
      {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
      {"type": "CarController"}, {"type": "CarAIController", "destination": {"ref": "Sky"}})",
     "CarAIController: no way to \"Sky\" on the navigation mesh; the car stands"},
    {"three wheels", R"({"type": "Rigidbody", "mass": 1000},
      {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
      {"type": "CarController", "wheelFL": {"ref": "Spot"}, "wheelFR": {"ref": "Spot"},
       "wheelRL": {"ref": "Spot"}},
      {"type": "CarAIController", "waypoints": [{"ref": "Spot"}]})",
     "CarController: only 3 of its wheel nodes are set (give wheelFL, wheelFR, wheelRL and "
     "wheelRR, or none); the car stays parked"},
    {"no mass", R"({"type": "Rigidbody", "mass": -5},
      {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
      {"type": "CarController"}, {"type": "CarAIController", "waypoints": [{"ref": "Spot"}]})",
     "CarController: its Rigidbody's mass -5 is not a positive number; the car stays parked"},
    {"no body", R"({"type": "CarController"},
      {"type": "CarAIController", "waypoints": [{"ref": "Spot"}]})",
     "CarController: it needs a Rigidbody on its object; the car stays parked"},
};

// Test names and failure lines show the case by what it is.
void PrintTo(const BadCar& c, std::ostream* out) {
    *out << c.what;
}

class CarAIBadData : public ::testing::TestWithParam<BadCar> {};

}  // namespace

TEST_P(CarAIBadData, OneLineAndTheCarStands) {
    const BadCar& c = GetParam();
    test::TempDir dir;
    const std::string file = (dir.path() / "bad_car.json").string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the scene loader opens it.
    std::ofstream(file) << R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
      {"name": "Spot", "position": [0, 0, 30]},
      {"name": "Sky", "position": [0, 40, 30]},
      {"name": "Traffic", "children": [{"name": "Car", "components": [)"
                        << c.components << "]}]}]}";
    // The captured log outlives a single test, so the count starts from this mark, taken before
    // the engine exists.
    const std::size_t since = platform::Log::capturedTotal();
    test::TestEngine e{MP_TEST_SCENES, true};
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(file, error)) << error;
    switchOnAiCars(*e);
    // Three seconds are some 180 updates, so a complaint repeated each frame would show up in the
    // count.
    e->runFor(3);
    EXPECT_TRUE(e.logged(std::string("PACKAGES: \"Traffic/Car\": ") + c.line)) << e.lastError();
    int lines = 0;
    for (const auto& l : platform::Log::capturedSince(since)) {
        lines += l.text.find("PACKAGES: \"Traffic/Car\"") != std::string::npos;
    }
    // Lines from both controllers count, so when the CarController reports the fault, the AI
    // driver must not add its own.
    EXPECT_EQ(lines, 1);
    // The car starts at the origin and Spot lies straight ahead at z = 30, so driving off would
    // show in z.
    EXPECT_LT(std::abs(e->world().findPath("Traffic/Car")->node().position().z), 0.01f);
}

// GoogleTest takes only letters, digits and underscores in these names, so "no car" becomes
// "no_car". The names must also differ from case to case.
INSTANTIATE_TEST_SUITE_P(Cases, CarAIBadData, ::testing::ValuesIn(kBadCars), [](const auto& info) {
    std::string name = info.param.what;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

// The positions and the rotation are compared exactly, with no tolerance, so anything that varies
// between two runs in one process, such as an unstable order of updates, fails here.
TEST(CarAIRing, TheSameDriveEndsInTheSamePlace) {
    glm::vec3 taxi[2], van[2];
    glm::quat turned[2];
    for (int run = 0; run < 2; ++run) {
        test::VehicleRig rig("car_loop.json");
        rig.object("Traffic/Van").setActive(true);
        switchOnAiCars(*rig.e);
        rig.run(25);
        taxi[run] = rig.object("Traffic/Taxi").node().position();
        van[run] = rig.object("Traffic/Van").node().position();
        turned[run] = rig.object("Traffic/Taxi").node().rotation();
    }
    // Two cars that never left the start would also match, so the first run must have moved more
    // than 5 m.
    EXPECT_GT(glm::distance(taxi[0], glm::vec3(0, 0, -22.5f)), 5) << "it went somewhere";
    EXPECT_EQ(taxi[0], taxi[1]);
    EXPECT_EQ(van[0], van[1]);
    EXPECT_EQ(turned[0], turned[1]);
}
