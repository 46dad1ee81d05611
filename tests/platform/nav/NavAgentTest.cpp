// Agents walking the navigation mesh of a fixture city through the headless engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationModule.h"

#include "platform/nav/NavTestSupport.h"

namespace {

using platform::NavigationModule;
using platform::NavMeshAgent;
using test::nav::flatDistance;
using test::nav::spawnAgent;

// nav_city: 40 m of ground with a 10 m block around the origin.
class NavAgentTest : public ::testing::Test {
protected:
    // The scene has to be loaded before the mesh is asked for. The ASSERTs stop a test here,
    // before its body uses nav_.
    void SetUp() override {
        engine_.load("nav_city");
        nav_ = engine_->module<NavigationModule>();
        ASSERT_NE(nav_, nullptr);
        ASSERT_TRUE(nav_->hasNavMesh());
    }
    // Tests the ground plan only, ignoring height. The block's faces at 5 m count as outside.
    bool inBlock(const glm::vec3& p) const { return std::abs(p.x) < 5 && std::abs(p.z) < 5; }

    // The true brings in the engine's modules; with false, as in
    // AnEngineWithoutTheModuleLeavesAgentsIdle, there is no navigation module.
    test::TestEngine engine_{test::nav::scenes(), true};
    NavigationModule* nav_ = nullptr;
};

TEST_F(NavAgentTest, ReachesADestinationBehindTheBlockWalkingAroundIt) {
    NavMeshAgent& a = spawnAgent(*engine_, "Walker", {-15, 0, 0});
    const glm::vec3 goal(15, 0, 0);
    ASSERT_TRUE(a.setDestination(goal));
    EXPECT_TRUE(a.hasPath());
    // The straight line is 30 m. Turning 0.4 m off two corners makes about 11 + 10.8 + 11 = 32.8
    // m.
    EXPECT_NEAR(a.remainingDistance(), 33.0f, 3.0f);  // round the block, not through it

    bool enteredBlock = false;
    float widest = 0;
    // The condition also records as it goes: it notes any entry into the block and the widest
    // swing to the side on each call, so a shortcut is caught even if the agent arrives.
    bool arrived = engine_.until(
        [&] {
            const glm::vec3 p = a.node().position();
            enteredBlock = enteredBlock || inBlock(p);
            widest = std::max(widest, std::abs(p.z));
            // Being near is not enough: the agent also has to have come to rest, so one that
            // merely runs over the goal does not count as arrived.
            return flatDistance(p, goal) < 0.1f && glm::length(a.velocity()) < 0.05f;
        },
        20);
    EXPECT_TRUE(arrived) << "stopped at " << a.node().position().x << ", " << a.node().position().z;
    EXPECT_FALSE(enteredBlock);
    EXPECT_GT(widest, 5.3f);  // passed the block's side at least an agent's radius off
    EXPECT_NEAR(a.node().position().y, 0.0f, 0.15f);
    // It turned toward where it walked: at the end it faces +x, give or take the last turn.
    EXPECT_GT(a.node().forward().x, 0.7f);
}

class NavAvoidanceTest : public NavAgentTest, public ::testing::WithParamInterface<bool> {};

// Two agents swap places along the same line, z = 12, clear of the block, so nothing but each
// other stands in the way and their smallest distance shows whether they stepped aside.
TEST_P(NavAvoidanceTest, AgentsHeadOnMakeWayOnlyWithAvoidance) {
    const bool avoid = GetParam();
    auto setup = [avoid](NavMeshAgent& a) { a.avoidance = avoid; };
    NavMeshAgent& a = spawnAgent(*engine_, "A", {-10, 0, 12}, setup);
    NavMeshAgent& b = spawnAgent(*engine_, "B", {10, 0, 12}, setup);
    ASSERT_TRUE(a.setDestination({10, 0, 12}));
    ASSERT_TRUE(b.setDestination({-10, 0, 12}));
    // Starts far above any real distance, so the first measurement replaces it.
    float closest = 1e9f;
    bool both = engine_.until(
        [&] {
            // Measured before the arrival check, so that every look at the pair counts, the last
            // one included.
            closest = std::min(closest, flatDistance(a.node().position(), b.node().position()));
            return flatDistance(a.node().position(), {10, 0, 12}) < 0.2f &&
                   flatDistance(b.node().position(), {-10, 0, 12}) < 0.2f;
        },
        15);
    EXPECT_TRUE(both);
    if (avoid) {
        EXPECT_GT(closest, 0.7f);  // two radii of 0.4 m, give or take a touch
    } else {
        EXPECT_LT(closest, 0.2f);  // straight through each other
    }
}

INSTANTIATE_TEST_SUITE_P(Avoidance, NavAvoidanceTest, ::testing::Bool());

class NavStoppingTest : public NavAgentTest, public ::testing::WithParamInterface<float> {};

// With 0 the agent walks right to the goal; with 1.5 or 4 it has to rest that far short of it, and
// remainingDistance has to report the gap that is left instead of 0.
TEST_P(NavStoppingTest, StopsAtItsStoppingDistance) {
    const float stop = GetParam();
    NavMeshAgent& a = spawnAgent(*engine_, "Walker", {-15, 0, 12},
                                 [stop](NavMeshAgent& x) { x.stoppingDistance = stop; });
    const glm::vec3 goal(10, 0, 12);
    ASSERT_TRUE(a.setDestination(goal));
    // A fixed time instead of a wait for arrival, because where it comes to rest is what is being
    // measured.
    engine_->runFor(12);
    const float d = flatDistance(a.node().position(), goal);
    EXPECT_NEAR(d, stop, 0.12f);
    EXPECT_LT(glm::length(a.velocity()), 0.05f);
    EXPECT_NEAR(a.remainingDistance(), stop, 0.12f);
    EXPECT_EQ(a.destination(), goal);
    // Asking for the same destination every frame keeps it there.
    for (int i = 0; i < 30; ++i) {
        a.setDestination(goal);
        engine_->step();
    }
    // Compared with d, where it first came to rest, and not with stop, so that creeping forward
    // under repeated requests shows within 2 cm.
    EXPECT_NEAR(flatDistance(a.node().position(), goal), d, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Distances, NavStoppingTest, ::testing::Values(0.0f, 1.5f, 4.0f));

class NavDisableTest : public NavAgentTest, public ::testing::WithParamInterface<bool> {};

// The parameter picks the way of switching off: true deactivates the whole object, false disables
// just the agent component. Both have to behave alike.
TEST_P(NavDisableTest, ADisabledAgentStaysWhereItIsAndResumesItsWalk) {
    const bool wholeObject = GetParam();
    NavMeshAgent& a = spawnAgent(*engine_, "Walker", {-15, 0, 12});
    const glm::vec3 goal(15, 0, 12);
    ASSERT_TRUE(a.setDestination(goal));
    engine_->runFor(2);
    auto enable = [&](bool on) {
        if (wholeObject) {
            a.object().setActive(on);
        } else {
            a.setEnabled(on);
        }
    };
    enable(false);
    const glm::vec3 held = a.node().position();
    EXPECT_GT(held.x, -10.0f);  // it had got going
    // Checked with no step in between: the agent leaves the crowd as soon as it is disabled.
    EXPECT_EQ(nav_->activeAgentCount(), 0);
    engine_->runFor(1.5);
    // Exact equality, since nothing may write the position of a disabled agent, not even a
    // rounding's worth.
    EXPECT_EQ(a.node().position(), held);

    enable(true);
    EXPECT_EQ(nav_->activeAgentCount(), 1);
    // The path is back straight after enabling, with no step and no second setDestination, so the
    // destination was kept while it was off.
    EXPECT_TRUE(a.hasPath());
    EXPECT_TRUE(engine_.until([&] { return flatDistance(a.node().position(), goal) < 0.1f; }, 12));
}

INSTANTIATE_TEST_SUITE_P(ComponentOrObject, NavDisableTest, ::testing::Bool());

TEST_F(NavAgentTest, IsStoppedHaltsTheAgentAndKeepsItsDestination) {
    NavMeshAgent& a = spawnAgent(*engine_, "Walker", {-15, 0, 12});
    const glm::vec3 goal(15, 0, 12);
    ASSERT_TRUE(a.setDestination(goal));
    engine_->runFor(2);
    a.isStopped = true;
    // A second to brake, so that held is taken at rest and the next second measures standing
    // still, not slowing down.
    engine_->runFor(1);
    const glm::vec3 held = a.node().position();
    engine_->runFor(1);
    EXPECT_LT(glm::distance(a.node().position(), held), 0.01f);
    EXPECT_EQ(a.destination(), goal);
    a.isStopped = false;
    // No new setDestination: clearing isStopped alone has to send it on to the goal it kept.
    EXPECT_TRUE(engine_.until([&] { return flatDistance(a.node().position(), goal) < 0.1f; }, 12));
}

TEST_F(NavAgentTest, AnAgentOffTheMeshSaysSoOnceAndWaitsUntilWarped) {
    // Marks the log's present end, so that only lines written from here on are counted.
    const std::size_t since = platform::Log::capturedTotal();
    NavMeshAgent& a = spawnAgent(*engine_, "Lost", {0, 0, 100});
    const glm::vec3 goal(15, 0, 12);
    // The call fails, yet the goal is remembered: after the warp below the agent walks there
    // without being asked again.
    EXPECT_FALSE(a.setDestination(goal));
    engine_->runFor(1);
    EXPECT_EQ(test::nav::countLines("NAV: agent \"Lost\" is off the navigation mesh", since), 1);
    // Exactly where it was spawned; it is not pulled onto the nearest piece of mesh.
    EXPECT_EQ(a.node().position(), glm::vec3(0, 0, 100));
    EXPECT_FALSE(a.isOnNavMesh());

    EXPECT_TRUE(a.warp({-15, 0, 12}));
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(engine_.until([&] { return flatDistance(a.node().position(), goal) < 0.1f; }, 12));

    // A destination far off the mesh is refused with one line, however often it is asked for.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(a.setDestination({0, 0, 100}));
        engine_->step();
    }
    EXPECT_EQ(test::nav::countLines("destination (0.00, 0.00, 100.00) is not near", since), 1);
    // The refusals did not start it walking either: it still stands at the goal it had reached.
    EXPECT_LT(flatDistance(a.node().position(), goal), 0.1f);
}

class NavTeleportTest : public NavAgentTest, public ::testing::WithParamInterface<bool> {};

// Covers both ways of moving an agent at once: true also calls each module's objectTeleported,
// false sets the node's position and leaves it to the next step to notice.
TEST_P(NavTeleportTest, AnAgentMovedAtOnceWalksOnFromItsNewPlace) {
    const bool throughModules = GetParam();
    NavMeshAgent& a = spawnAgent(*engine_, "Walker", {-15, 0, 12});
    const glm::vec3 goal(15, 0, 12);
    ASSERT_TRUE(a.setDestination(goal));
    engine_->runFor(1);
    a.node().setPosition({10, 0, -15});
    if (throughModules) {
        // What a play script's `place` does.
        for (platform::EngineModule* m : engine_->modules()) {
            m->objectTeleported(*engine_, a.object());
        }
        // Checked before any step: the hook itself has to keep the new place and drop the old
        // speed, not wait for the next update.
        EXPECT_LT(flatDistance(a.node().position(), {10, 0, -15}), 0.01f);
        EXPECT_LT(glm::length(a.velocity()), 1e-6f);
    }
    engine_->step();
    // After one step it may have walked a little. Had the crowd kept its old position, the node
    // would be back near z = 12, some 27 m away.
    EXPECT_LT(flatDistance(a.node().position(), {10, 0, -15}), 0.2f);
    EXPECT_TRUE(engine_.until([&] { return flatDistance(a.node().position(), goal) < 0.1f; }, 12));
}

INSTANTIATE_TEST_SUITE_P(HookOrHand, NavTeleportTest, ::testing::Bool());

// The spawn height of 1 is the mesh at 0 plus the offset of 1. The destination is given on the
// mesh itself, without the offset.
TEST_F(NavAgentTest, TheNodeStandsItsBaseOffsetAboveTheMesh) {
    NavMeshAgent& a =
        spawnAgent(*engine_, "Rider", {-15, 1, 12}, [](NavMeshAgent& x) { x.baseOffset = 1.0f; });
    ASSERT_TRUE(a.setDestination({-10, 0, 12}));
    engine_->runFor(0.5);
    EXPECT_NEAR(a.node().position().y, 1.0f, 0.15f);
    EXPECT_GT(a.node().position().x, -14.5f);
}

TEST_F(NavAgentTest, AnAgentThatOutlivesItsSceneWalksOnTheNextOnesMesh) {
    NavMeshAgent& a = spawnAgent(*engine_, "Guide", {-5, 0, -10});
    ASSERT_TRUE(a.setDestination({-10, 0, -5}));
    // Has to come before the load, which would otherwise take the agent away with its scene and
    // leave the reference a dangling one.
    engine_->world().keepAcrossScenes(a.object());
    engine_.load("nav_wall");  // the same ground there, with a wall at x = 0 for z < 5
    ASSERT_TRUE(nav_->hasNavMesh());
    EXPECT_TRUE(a.isOnNavMesh());
    // The goal lies straight across the wall, so reaching it means going round by z = 5 on the new
    // mesh; the old one had no wall there.
    ASSERT_TRUE(a.setDestination({5, 0, -5}));
    EXPECT_TRUE(engine_.until(
        [&] {
            return flatDistance(a.node().position(), {5, 0, -5}) < 0.1f;
        },
        15));
}

TEST(NavAgentLongWayTest, AWayLongerThanACorridorIsWalkedToTheEnd) {
    test::TestEngine e(test::nav::scenes(), true);
    e.load("nav_serpentine");  // 410 m of switchbacks over some 350 small polygons
    auto* nav = e->module<NavigationModule>();
    const glm::vec3 goal(-26, 0, 26);
    EXPECT_EQ(nav->findPath({-26, 0, -26}, goal).status, platform::NavPathStatus::Complete);
    // Faster than usual to keep the run short: 410 m at 12 m/s take about 34 s, so the 60 s limit
    // leaves time for the turns.
    NavMeshAgent& a = spawnAgent(*e, "Runner", {-26, 0, -26}, [](NavMeshAgent& x) {
        x.speed = 12;
        x.acceleration = 40;
    });
    ASSERT_TRUE(a.setDestination(goal));
    EXPECT_TRUE(e.until([&] { return flatDistance(a.node().position(), goal) < 0.2f; }, 60));
}

// Each run builds its own engine, so nothing carries over. The walkers head for the points
// opposite their starts and cross around the block, which brings avoidance into play; the end
// positions are compared exactly, so any dependence on chance shows.
TEST(NavAgentRunsTest, SameStartsGiveTheSameWalksOnEveryRun) {
    auto run = [](std::vector<glm::vec3>& out) {
        test::TestEngine e(test::nav::scenes(), true);
        e.load("nav_city");
        const glm::vec3 starts[] = {{-15, 0, 0}, {15, 0, 1}, {0, 0, -15}, {1, 0, 15}};
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 4; ++i) {
            agents.push_back(&spawnAgent(*e, "W" + std::to_string(i), starts[i]));
            agents.back()->setDestination(-starts[i]);
        }
        e->runFor(6);
        for (NavMeshAgent* a : agents) {
            out.push_back(a->node().position());
        }
    };
    std::vector<glm::vec3> first, second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
}

TEST_F(NavAgentTest, AScenesAgentsJoinWhenItLoadsAndNewOnesWhenTheyAppear) {
    engine_.load("nav_city");  // again: a fresh crowd
    EXPECT_EQ(nav_->activeAgentCount(), 0);
    std::vector<NavMeshAgent*> many;
    for (int i = 0; i < 80; ++i) {  // more than the first crowd holds
        // Ten to a row, 1.2 m apart, from x = -18 to -7.2 and z = 8 to 16.4. At a radius of 0.4 m
        // they do not overlap, and they stay clear of the block.
        many.push_back(&spawnAgent(*engine_, "W" + std::to_string(i),
                                   {-18 + float(i % 10) * 1.2f, 0, 8 + float(i / 10) * 1.2f}));
    }
    // Counted before any step, so agents join as they appear and the crowd has already grown to
    // hold them all.
    EXPECT_EQ(nav_->activeAgentCount(), 80);
    many[0]->setDestination({15, 0, -15});
    EXPECT_TRUE(engine_.until(
        [&] {
            return flatDistance(many[0]->node().position(), {15, 0, -15}) < 0.5f;
        },
        25));
}

TEST(NavAgentWithoutMeshTest, AgentsWithoutAMeshSayItOnceAndKeepStill) {
    test::TestEngine e(test::nav::scenes(), true);
    const std::size_t since = platform::Log::capturedTotal();
    e.load("nav_no_geometry");
    auto* walker = e->world().find("Walker");
    ASSERT_NE(walker, nullptr);
    auto* a = walker->getComponent<NavMeshAgent>();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->setDestination({5, 0, 5}));
    NavMeshAgent& other = spawnAgent(*e, "Other", {1, 0, 1});
    // The warp reports failure because there is no mesh to stand on, but it still moves the node,
    // as the position check below shows.
    EXPECT_FALSE(other.warp({2, 0, 2}));
    e->runFor(1);
    EXPECT_EQ(walker->node().position(), glm::vec3(0));
    EXPECT_EQ(other.node().position(), glm::vec3(2, 0, 2));
    // Two agents ran into the missing mesh, yet the line is about the scene and appears once for
    // both.
    EXPECT_EQ(test::nav::countLines("NAV: scene \"nav_no_geometry\" has no navigation mesh", since),
              1);
    // With no path to measure, the distance is the straight line from the node to the destination
    // asked for, about 7.07 m here.
    EXPECT_EQ(a->remainingDistance(), glm::distance(glm::vec3(0), glm::vec3(5, 0, 5)));
}

TEST(NavAgentWithoutMeshTest, AnEngineWithoutTheModuleLeavesAgentsIdle) {
    // False leaves the modules out, so the agent has nothing to register with and has to cope
    // alone.
    test::TestEngine e(test::nav::scenes(), false);
    NavMeshAgent& a = spawnAgent(*e, "Walker", {1, 0, 1});
    EXPECT_FALSE(a.setDestination({5, 0, 5}));
    e->runFor(0.5);
    EXPECT_EQ(a.node().position(), glm::vec3(1, 0, 1));
    EXPECT_TRUE(e.logged("NAV: no navigation module"));
}

}  // namespace

// Values Detour cannot take, set by game code while the agent walks: each is replaced with one
// line naming the agent and the field, and the agent walks on.
struct BadAgentValue {
    // Names the test case, so it has to be unique among the values and made of letters, digits or
    // underscores.
    const char* field;
    std::function<void(NavMeshAgent&)> spoil;
    // The log text expected after the agent's name, from the quoted field to the value used
    // instead.
    const char* said;
};

class NavBadValueTest : public NavAgentTest, public ::testing::WithParamInterface<BadAgentValue> {};

TEST_P(NavBadValueTest, IsReplacedWithOneLineAndTheAgentWalksOn) {
    const std::size_t before = platform::Log::capturedTotal();
    NavMeshAgent& a = spawnAgent(*engine_, "Walker", {-15, 0, 12});
    ASSERT_TRUE(a.setDestination({15, 0, 12}));
    // It has to be walking before the value is spoiled: with an acceleration of 0 it can keep its
    // speed but could not start from rest.
    engine_->runFor(0.5);
    GetParam().spoil(a);
    engine_->runFor(1.0);
    EXPECT_TRUE(engine_.logged(std::string("NAV: agent \"Walker\": ") + GetParam().said))
        << engine_.lastError();
    std::size_t lines = 0;
    for (const auto& line : platform::Log::capturedSince(before)) {
        // The quote after the colon limits the match to lines that go on with a field's name, so
        // other messages about this agent are not counted.
        lines += line.text.find("NAV: agent \"Walker\": \"") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines, 1u) << "said once, not every step";
    const float x = a.node().position().x;
    EXPECT_TRUE(std::isfinite(x));
    engine_->runFor(1.0);
    // Compared with its place a second earlier, so an agent that froze after the replacement fails
    // even though its position is finite.
    EXPECT_NE(a.node().position().x, x) << "still walking";
}

INSTANTIATE_TEST_SUITE_P(
    Fields, NavBadValueTest,
    ::testing::Values(BadAgentValue{"radius", [](NavMeshAgent& a) { a.radius = -1; },
                                    "\"radius\" must be above 0 and at most 50, got -1; using 0.4"},
                      BadAgentValue{"acceleration", [](NavMeshAgent& a) { a.acceleration = NAN; },
                                    "\"acceleration\" must be at least 0, got nan; using 0"},
                      BadAgentValue{"avoidanceQuality",
                                    [](NavMeshAgent& a) { a.avoidanceQuality = 7; },
                                    "\"avoidanceQuality\" must be 0 to 3, got 7; using 1"}),
    [](const auto& info) { return std::string(info.param.field); });
