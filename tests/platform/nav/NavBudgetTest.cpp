// Settings that would make a bake run out of memory or time, and scenes that need no bake: each
// either bakes within bounds or gets one clear NAV: line, and the scene loads all the same.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "helpers/TestEngine.h"
#include "platform/core/World.h"
#include "platform/nav/NavigationModule.h"

#include "platform/nav/NavTestSupport.h"

namespace {

using nlohmann::json;
using platform::NavigationModule;

// Caps the process's address space a little above what it holds now, so that a bake that
// grows without end fails inside this test (Recast crashes on a refused allocation) rather than
// taking the machine's memory; the old limit comes back at the end.
class MemoryLimit {
public:
    explicit MemoryLimit(long long headroomBytes) {
        getrlimit(RLIMIT_AS, &saved_);
        long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit r = saved_;
        const auto wanted = rlim_t(pages * sysconf(_SC_PAGESIZE) + headroomBytes);
        if (r.rlim_max == RLIM_INFINITY || wanted < r.rlim_max) {
            r.rlim_cur = wanted;
        }
        set_ = setrlimit(RLIMIT_AS, &r) == 0;
    }
    ~MemoryLimit() { setrlimit(RLIMIT_AS, &saved_); }
    bool set() const { return set_; }

private:
    rlimit saved_{};
    bool set_ = false;
};

constexpr long long kHeadroom = 1ll << 30;

// A square ground of `side` metres, a block on it and an agent standing well clear of it.
json groundScene(const json& settings, float side) {
    json nav = {{"type", "NavMeshSettings"}};
    nav.update(settings);
    return {{"objects",
             {{{"name", "Navigation"}, {"components", {nav}}},
              {{"name", "Ground"},
               {"position", {0, -0.5, 0}},
               {"components", {{{"type", "BoxCollider"}, {"size", {side, 1, side}}}}}},
              {{"name", "Block"},
               {"position", {3, 1, 3}},
               {"components", {{{"type", "BoxCollider"}, {"size", {2, 2, 2}}}}}},
              {{"name", "Walker"},
               {"position", {-8, 0, -8}},
               {"components", {{{"type", "NavMeshAgent"}}}}}}}};
}

struct Hostile {
    const char* name;
    json settings;
    float groundSide;
    /// What the one NAV: line of the load says.
    const char* says;
    /// Whether the scene ends up with a mesh (its agent walks) or without (its agent idles).
    bool baked;
    /// A tower of this height (metres) beside the ground, when above 0.
    float tower = 0;
    friend void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }
};

class NavHostileSettingsTest : public ::testing::TestWithParam<Hostile> {};

TEST_P(NavHostileSettingsTest, EndsInOneClearLineWithinAMemoryLimit) {
    const Hostile& h = GetParam();
    test::TempDir content;
    json scene = groundScene(h.settings, h.groundSide);
    if (h.tower > 0) {
        scene["objects"].push_back(
            {{"name", "Tower"},
             {"position", {0, h.tower / 2, h.groundSide / 2 + 10}},
             {"components", {{{"type", "BoxCollider"}, {"size", {10, h.tower, 10}}}}}});
    }
    test::nav::writeText(content / "hostile.json", scene.dump());

    test::TestEngine e(content.path(), true);
    const std::size_t since = platform::Log::capturedTotal();
    std::string error;
    {
        MemoryLimit limit(kHeadroom);
        ASSERT_TRUE(limit.set());
        ASSERT_TRUE(e->scenes().loadFileNow(content / "hostile.json", error)) << error;
    }
    NavigationModule& nav = *e->module<NavigationModule>();
    // The bake's own line (the idle agent's comes on top, on a line of its own).
    EXPECT_EQ(test::nav::countLines("NAV: scene \"hostile\": ", since), 1) << e.lastError();
    EXPECT_EQ(test::nav::countLines(h.says, since), 1) << e.lastError();
    EXPECT_EQ(nav.hasNavMesh(), h.baked);
    ASSERT_NE(e->world().find("Walker"), nullptr);
    e->runFor(0.2);
    EXPECT_EQ(nav.activeAgentCount(), h.baked ? 1 : 0);
    if (!h.baked) {
        EXPECT_EQ(
            test::nav::countLines("agent \"Walker\" and any others stay where they are", since), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, NavHostileSettingsTest,
    ::testing::Values(
        // Cells wider than the detail mesh's sample spacing used to hand Recast a spacing of 0,
        // on which its detail pass never ends: it ate memory until the process was killed.
        Hostile{"CoarseCellsOnA2kmGround",
                {{"cellSize", 5},
                 {"cellHeight", 1},
                 {"agentRadius", 5},
                 {"agentHeight", 5},
                 {"agentMaxClimb", 1}},
                2000,
                "baked the navigation mesh",
                true},
        Hostile{"NoDetailSamples",
                {{"detailSampleDistance", 0}},
                30,
                "baked the navigation mesh",
                true},
        Hostile{"FineCellsOnA1kmGround",
                {{"cellSize", 0.05}},
                1000,
                "spans 20000 x 20000 cells of 0.05 m, more than a bake can hold; raise cellSize",
                false},
        Hostile{"TinyTilesOnA2kmGround",
                {{"tileSize", 16}},
                2000,
                "tiles of 16 cells cut the scene into 417 x 417 tiles, more than the 16384 a "
                "bake can hold; raise tileSize",
                false},
        Hostile{"BordersWiderThanTiles",
                {{"tileSize", 32}, {"cellSize", 0.1}, {"agentRadius", 5}},
                400,
                "15625 tiles of 32 cells with borders of 53 cells (agentRadius) come to "
                "297562500 cells to bake, more than a bake can hold; raise tileSize or cellSize",
                false},
        // Borders split at every cell: outlines of over a thousand corners, whose joining into
        // polygons runs for seconds (minutes on a larger ground).
        Hostile{"EdgesOneCellLong",
                {{"cellSize", 0.1}, {"edgeMaxLength", 0.1}, {"tileSize", 0}},
                60,
                "corners is more than the 512 a bake can join into polygons; raise "
                "edgeMaxLength (0.1 m, 1 cell) or edgeMaxError",
                false},
        Hostile{"RadiusOfThousandsOfCells",
                {{"cellSize", 0.01}, {"agentRadius", 5}, {"tileSize", 16}},
                100,
                "\"agentRadius\" of 5 m is 500 cells of 0.01 m (cellSize), more than the 127 a "
                "bake can erode",
                false},
        Hostile{"AgentTallerThanAColumn",
                {{"cellHeight", 0.01}, {"agentHeight", 100}},
                30,
                "\"agentHeight\" of 100 m is 10000 cells of 0.01 m (cellHeight), more than the "
                "8191 a column of cells holds",
                false},
        Hostile{"EdgeErrorOfAKilometre",
                {{"edgeMaxError", 1000}},
                30,
                "\"edgeMaxError\" of 1000 m is 3334 cells of 0.3 m (cellSize), more than the 100 "
                "a bake searches",
                false},
        // An area of more cells than an int holds used to wrap round and keep every region.
        Hostile{"RegionAreaBeyondAnInt",
                {{"minRegionArea", 1e12}},
                30,
                "the bake found nothing walkable",
                false},
        Hostile{"TowerTallerThanAColumn", json::object(), 30,
                "the static geometry is 2001 m tall, 10005 cells of 0.2 m, more than the 8191 a "
                "column holds; raise cellHeight",
                false, 2000}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- scenes that are not baked ----

// A floor and nothing that walks on it (a menu's backdrop, say).
json floorScene() {
    return {{"objects",
             {{{"name", "Floor"},
               {"position", {0, -0.5, 0}},
               {"components", {{{"type", "BoxCollider"}, {"size", {30, 1, 30}}}}}}}}};
}

// One engine that loads scene after scene from a scratch folder.
class NavBakeSwitchTest : public ::testing::Test {
protected:
    void load(const json& scene) {
        test::nav::writeText(content_ / "quiet.json", scene.dump());
        since_ = platform::Log::capturedTotal();
        std::string error;
        ASSERT_TRUE(e_->scenes().loadFileNow(content_ / "quiet.json", error)) << error;
    }
    NavigationModule& nav() { return *e_->module<NavigationModule>(); }
    int lines(const std::string& text) const { return test::nav::countLines(text, since_); }

    test::TempDir content_;
    test::TestEngine e_{content_.path(), true};
    std::size_t since_ = 0;
};

TEST_F(NavBakeSwitchTest, ASceneThatAsksForNoNavigationIsNotBakedAndSaysNothing) {
    // Nothing walkable on it either: still not a word.
    json pillar = floorScene();
    pillar["objects"][0]["components"][0]["size"] = {0.5, 1, 0.5};
    load(pillar);
    EXPECT_EQ(lines("NAV:"), 0);

    load(floorScene());
    EXPECT_FALSE(nav().hasNavMesh());
    EXPECT_EQ(lines("NAV:"), 0);
    EXPECT_FALSE(std::filesystem::exists(e_.dataDir() / "navcache" / "quiet.navmesh"));

    // An agent spawned later hears why it stands.
    platform::NavMeshAgent& late = test::nav::spawnAgent(*e_, "Late", {0, 0, 0});
    EXPECT_EQ(lines("NAV: scene \"quiet\" has no navigation mesh: it holds no NavMeshSettings, "
                    "NavMeshAgent or navigation-static mesh"),
              1);
    e_->runFor(0.2);
    EXPECT_EQ(late.node().position(), glm::vec3(0));
}

TEST_F(NavBakeSwitchTest, AnAgentOrSettingsInTheSceneBakeIt) {
    json withAgent = floorScene();
    withAgent["objects"].push_back(
        {{"name", "Walker"}, {"active", false}, {"components", {{{"type", "NavMeshAgent"}}}}});
    load(withAgent);
    EXPECT_TRUE(nav().hasNavMesh());

    json withSettings = floorScene();
    withSettings["objects"].push_back(
        {{"name", "Navigation"}, {"components", {{{"type", "NavMeshSettings"}}}}});
    load(withSettings);
    EXPECT_TRUE(nav().hasNavMesh());
}

TEST_F(NavBakeSwitchTest, BakeFalseTurnsTheBakeOffWithoutALine) {
    json scene = floorScene();
    scene["objects"].push_back(
        {{"name", "Navigation"}, {"components", {{{"type", "NavMeshSettings"}, {"bake", false}}}}});
    load(scene);
    EXPECT_FALSE(nav().hasNavMesh());
    EXPECT_EQ(lines("NAV:"), 0);
    EXPECT_FALSE(std::filesystem::exists(e_.dataDir() / "navcache" / "quiet.navmesh"));

    // Its agents say why they stand, once.
    test::nav::spawnAgent(*e_, "Walker", {0, 0, 0});
    EXPECT_EQ(lines("has no navigation mesh: its NavMeshSettings on \"Navigation\" turn the bake "
                    "off"),
              1);
}

}  // namespace
