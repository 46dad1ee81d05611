// What the scene bake reads and makes, the queries on its mesh, and the lines bad data gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "helpers/TestEngine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/nav/NavigationModule.h"

#include "platform/nav/NavTestSupport.h"

namespace {

using platform::NavigationModule;
using platform::NavPathStatus;

// Loads small scenes in a test engine and checks the navigation mesh that the load leaves behind:
// the paths, rays and sampled points it answers with, or the log line that explains why there is
// none. Scenes are either used as they stand in the shared folder, or built by patching the JSON
// of nav_wall and writing the result to a temporary folder. That folder is declared before the
// engine that reads it, so it outlives the engine. Tests that count log lines note the captured
// total just before the load, so that earlier lines do not count.
NavigationModule& navOf(test::TestEngine& e) {
    return *e->module<NavigationModule>();
}

TEST(NavBakeTest, TheWallSceneIsWalkedAroundItsOpenEnd) {
    test::TestEngine e(test::nav::scenes(), true);
    e.load("nav_wall");
    NavigationModule& nav = navOf(e);
    ASSERT_TRUE(nav.hasNavMesh());

    // Three corners mean the start, at least one turn and the end. The straight line is 10 m; a
    // detour through (0, 0, 5) has two legs of about 7.07 m, 14.14 m together, which is where the
    // bound of 14 below comes from.
    platform::NavPath path = nav.findPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(glm::distance(path.corners.front(), glm::vec3(-5, 0, 0)), 0.2f);
    EXPECT_LT(glm::distance(path.corners.back(), glm::vec3(5, 0, 0)), 0.2f);
    float furthest = -1e9f;
    for (const glm::vec3& c : path.corners) {
        furthest = std::max(furthest, c.z);
    }
    EXPECT_GT(furthest, 5.0f);  // round the wall's end, an agent's radius clear of it
    EXPECT_LT(furthest, 6.5f);
    EXPECT_GT(path.length(), 14.0f);

    // The ray runs along the mesh, so it stops at the edge of the walkable area, short of the wall
    // itself. The normal points back towards the start, and as the ray starts at x = -5 and runs
    // along x, a hit at -0.9 must report a distance of 4.1.
    platform::NavRaycastHit hit = nav.raycast({-5, 0, 0}, {5, 0, 0});
    EXPECT_TRUE(hit.started);
    EXPECT_TRUE(hit.blocked);
    EXPECT_GT(hit.point.x, -1.2f);
    EXPECT_LT(hit.point.x, -0.4f);
    EXPECT_LT(hit.normal.x, -0.9f);
    EXPECT_NEAR(hit.distance, 5 + hit.point.x, 0.05f);

    // At z = 8 the line passes beyond the wall's end, and an unblocked ray reports its own end as
    // the point.
    platform::NavRaycastHit clear = nav.raycast({-5, 0, 8}, {5, 0, 8});
    EXPECT_TRUE(clear.started);
    EXPECT_FALSE(clear.blocked);
    EXPECT_LT(glm::distance(clear.point, glm::vec3(5, 0, 8)), 0.1f);

    auto near = nav.samplePosition({0, 0, 0}, 2);  // inside the wall
    ASSERT_TRUE(near.has_value());
    EXPECT_GT(std::abs(near->x), 0.5f);
    // With no mesh within reach of z = 50, sampling gives nothing, a path to there is None rather
    // than Partial, and a ray from there does not start.
    EXPECT_FALSE(nav.samplePosition({0, 0, 50}, 2).has_value());
    EXPECT_EQ(nav.findPath({-5, 0, 0}, {0, 0, 50}).status, NavPathStatus::None);
    EXPECT_FALSE(nav.raycast({0, 0, 50}, {5, 0, 0}).started);
}

TEST(NavBakeTest, ARoofNobodyCanReachGivesAPartialPath) {
    test::TestEngine e(test::nav::scenes(), true);
    e.load("nav_city");
    NavigationModule& nav = navOf(e);
    // Checked first because a goal off the mesh gives None. Only a roof that is baked but not
    // connected to the ground can give the Partial below.
    ASSERT_TRUE(nav.samplePosition({0, 10, 0}, 0.5f).has_value());  // the block's roof is baked
    platform::NavPath path = nav.findPath({-15, 0, 0}, {0, 10, 0});
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    // The path stops on the ground, not at the goal's height of 10.
    EXPECT_NEAR(path.corners.back().y, 0.0f, 0.2f);
    // The trigger zone is no obstacle; the turned kiosk is.
    EXPECT_TRUE(nav.samplePosition({12, 0, -12}, 0.2f).has_value());
    EXPECT_FALSE(nav.samplePosition({-12, 0, -12}, 0.5f).has_value());
}

TEST(NavBakeTest, MeshesMarkedNavigationStaticAreBakedWithoutColliders) {
    test::TestEngine e(test::nav::scenes(), true);
    e.load("nav_static_mesh");
    NavigationModule& nav = navOf(e);
    ASSERT_TRUE(nav.hasNavMesh());
    EXPECT_TRUE(nav.samplePosition({0, 0, 0}, 0.3f).has_value());
    EXPECT_FALSE(nav.samplePosition({30, 0, 0}, 0.3f).has_value());  // a plane not marked
}

TEST(NavBakeTest, CollidersOfBodiesAreNoScenery) {
    test::TempDir content;
    nlohmann::json scene =
        nlohmann::json::parse(test::nav::readText(test::nav::scenes() / "nav_wall.json"));
    // The body sits on the parent and the collider on its child, so the bake has to look up the
    // hierarchy to leave the shape out. The box spans x and z from 6 to 10 and y from 0 to 2,
    // which puts both samples below 2 m from its sides, far more than their reach of 0.3.
    scene["objects"].push_back(
        {{"name", "Crate"},
         {"position", {8, 1, 8}},
         {"components", {{{"type", "Rigidbody"}}}},
         {"children",
          {{{"name", "Shape"},
            {"components", {{{"type", "BoxCollider"}, {"size", {4, 2, 4}}}}}}}}});
    test::nav::writeText(content / "crate.json", scene.dump());
    test::TestEngine e(content.path(), true);
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(content / "crate.json", error)) << error;
    NavigationModule& nav = navOf(e);
    EXPECT_FALSE(nav.samplePosition({8, 2, 8}, 0.3f).has_value());  // no walkable crate top
    EXPECT_TRUE(nav.samplePosition({8, 0, 8}, 0.3f).has_value());   // nor a hole in the ground
}

TEST(NavBakeTest, ABakeThatFindsNothingWalkableSaysSoAndTheSceneLoads) {
    test::TestEngine e(test::nav::scenes(), true);
    e.load("nav_nothing_walkable");
    EXPECT_TRUE(e.logged("NAV: scene \"nav_nothing_walkable\": the bake found nothing walkable"));
    EXPECT_FALSE(navOf(e).hasNavMesh());
    EXPECT_NE(e->world().find("Walker"), nullptr);
    e->runFor(0.5);  // the idle agent costs nothing and breaks nothing

    // A scene without geometry gets a different line from one whose geometry has no walkable
    // surface.
    e.load("nav_no_geometry");
    EXPECT_TRUE(e.logged("NAV: scene \"nav_no_geometry\": nothing to bake"));
}

// One row of the table: the NavMeshSettings field to overwrite, the value to put there and a part
// of the log line expected for it. PrintTo makes a failing row show as "cellSize = 0" instead of
// raw bytes.
struct BadSettings {
    const char* field;
    nlohmann::json value;
    const char* says;
    float groundSide = 30;
    friend void PrintTo(const BadSettings& b, std::ostream* os) {
        *os << b.field << " = " << b.value.dump();
    }
};

class NavBadSettingsTest : public ::testing::TestWithParam<BadSettings> {};

TEST_P(NavBadSettingsTest, BadSettingsAreOneLineAndTheSceneLoadsWithoutAMesh) {
    const BadSettings& bad = GetParam();
    test::TempDir content;
    nlohmann::json scene =
        nlohmann::json::parse(test::nav::readText(test::nav::scenes() / "nav_wall.json"));
    // The indices rely on the order of objects in nav_wall.json: the first holds the settings and
    // the second the ground's box, each as its first component. Reordering that file would make
    // these lines patch something else.
    scene["objects"][0]["components"][0][bad.field] = bad.value;
    scene["objects"][1]["components"][0]["size"] = {bad.groundSide, 1, bad.groundSide};
    // An agent in a scene without a mesh, so that the frames run at the end show it does no harm.
    scene["objects"].push_back({{"name", "Walker"}, {"components", {{{"type", "NavMeshAgent"}}}}});
    test::nav::writeText(content / "bad.json", scene.dump());

    test::TestEngine e(content.path(), true);
    const std::size_t since = platform::Log::capturedTotal();
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(content / "bad.json", error)) << error;
    EXPECT_FALSE(navOf(e).hasNavMesh());
    // Exactly one: a missing line and a repeated one both fail.
    EXPECT_EQ(test::nav::countLines(bad.says, since), 1) << e.lastError();
    e->runFor(0.2);
}

// Only the first row spells out the whole start of the line, with scene, component and object; the
// others look for the part that differs. In the last row, 20000 m at 0.3 m a cell is about 66667
// cells a side, some 4.4 billion in all.
INSTANTIATE_TEST_SUITE_P(
    Fields, NavBadSettingsTest,
    ::testing::Values(
        BadSettings{"cellSize", 0,
                    "NAV: scene \"bad\": NavMeshSettings on \"Navigation\": \"cellSize\" must be"},
        BadSettings{"cellSize", -0.3, "\"cellSize\" must be between 0.01 and 10 metres, got -0.3"},
        BadSettings{"cellHeight", 0, "\"cellHeight\" must be"},
        BadSettings{"agentHeight", -1, "\"agentHeight\" must be"},
        BadSettings{"agentRadius", -0.4, "\"agentRadius\" must be"},
        BadSettings{"agentMaxSlope", 95, "\"agentMaxSlope\" must be"},
        BadSettings{"tileSize", 5, "\"tileSize\" must be"},
        // Sound values over a ground 20 km across: refused at once, not baked for an hour.
        BadSettings{"cellSize", 0.3, "more than a bake can hold; raise cellSize", 20000}));

// Three unusable shapes, a box without height, a mesh collider without a mesh and a ball of
// negative radius, share one line that gives their number and describes the first. The sound
// shapes of the scene are still baked.
TEST(NavBakeTest, BadShapesAreLeftOutWithOneLine) {
    test::TempDir content;
    nlohmann::json scene =
        nlohmann::json::parse(test::nav::readText(test::nav::scenes() / "nav_wall.json"));
    scene["objects"].push_back(
        {{"name", "Flat"}, {"components", {{{"type", "BoxCollider"}, {"size", {1, 0, 1}}}}}});
    scene["objects"].push_back({{"name", "Hollow"}, {"components", {{{"type", "MeshCollider"}}}}});
    scene["objects"].push_back(
        {{"name", "Ball"}, {"components", {{{"type", "SphereCollider"}, {"radius", -1}}}}});
    test::nav::writeText(content / "shapes.json", scene.dump());
    test::TestEngine e(content.path(), true);
    const std::size_t since = platform::Log::capturedTotal();
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(content / "shapes.json", error)) << error;
    EXPECT_TRUE(navOf(e).hasNavMesh());
    EXPECT_EQ(test::nav::countLines("NAV: scene \"shapes\": 3 shapes are left out of the "
                                    "navigation bake; first \"Flat\": BoxCollider size",
                                    since),
              1);
}

TEST(NavBakeTest, AnAsyncLoadBakesOnTheLoadingThread) {
    test::TestEngine e(test::nav::scenes(), true);
    // The loop below waits at least five seconds (5000 turns of 1 ms or more) and then gives up,
    // so a load that hangs fails the isDone check instead of hanging the test.
    auto op = e->scenes().loadSceneAsync("nav_city");
    // Frames of an empty world take microseconds: give the worker real time to bake.
    for (int i = 0; i < 5000 && !op->isDone(); ++i) {
        e->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(navOf(e).hasNavMesh());
    EXPECT_EQ(e->scenes().currentName(), "nav_city");
}

}  // namespace
