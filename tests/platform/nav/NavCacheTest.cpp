// The navigation cache in the data folder: a second load reads it, a changed scene bakes again,
// and a damaged or foreign file is baked over and never handed to Detour.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

#include "helpers/TestEngine.h"
#include "platform/nav/NavBaker.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavSceneBaker.h"
#include "platform/nav/NavigationModule.h"

#include "platform/nav/NavTestSupport.h"

namespace {

namespace fs = std::filesystem;
using platform::Log;
using platform::NavigationModule;

// Content (a copy of nav_wall the test may change) and a data folder, shared by the engines
// that load it one after another.
class NavCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::nav::writeText(content_ / "wall.json",
                             test::nav::readText(test::nav::scenes() / "nav_wall.json"));
    }

    fs::path cacheFile() const { return data_.path() / "navcache" / "wall.navmesh"; }

    // Loads the scene in a fresh engine; returns the polygon count (0: no mesh) and whether the
    // mesh came from the cache, after checking that a path still goes round the wall.
    struct Loaded {
        int polygons = 0;
        bool fromCache = false;
    };
    Loaded load(const fs::path& data) {
        auto engine = test::nav::makeEngine(content_.path(), data);
        std::string error;
        EXPECT_TRUE(engine->scenes().loadFileNow(content_ / "wall.json", error)) << error;
        auto* nav = engine->module<NavigationModule>();
        EXPECT_EQ(nav->findPath({-5, 0, 0}, {5, 0, 0}).status, platform::NavPathStatus::Complete);
        return {nav->polygonCount(), nav->meshFromCache()};
    }
    Loaded load() { return load(data_.path()); }

    void editScene(const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json scene = nlohmann::json::parse(test::nav::readText(content_ / "wall.json"));
        edit(scene);
        test::nav::writeText(content_ / "wall.json", scene.dump());
    }

    test::TempDir content_;
    test::TempDir data_;
};

TEST_F(NavCacheTest, TheSecondLoadReadsTheCache) {
    std::size_t since = Log::capturedTotal();
    Loaded first = load();
    EXPECT_FALSE(first.fromCache);
    EXPECT_GT(first.polygons, 0);
    EXPECT_EQ(test::nav::countLines("NAV: scene \"wall\": baked the navigation mesh", since), 1);
    EXPECT_EQ(test::nav::countLines("nothing cached", since), 1);
    EXPECT_TRUE(fs::is_regular_file(cacheFile()));

    since = Log::capturedTotal();
    Loaded second = load();
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.polygons, first.polygons);
    EXPECT_EQ(test::nav::countLines("NAV: scene \"wall\": navigation mesh from the cache", since),
              1);
    EXPECT_EQ(test::nav::countLines("baked", since), 0);
}

TEST_F(NavCacheTest, WithoutADataFolderEveryLoadBakes) {
    const std::size_t since = Log::capturedTotal();
    EXPECT_FALSE(load({}).fromCache);
    EXPECT_FALSE(load({}).fromCache);
    EXPECT_EQ(test::nav::countLines("no disk cache", since), 2);
}

class NavCacheMissTest
    : public NavCacheTest,
      public ::testing::WithParamInterface<std::function<void(nlohmann::json&)>> {};

TEST_P(NavCacheMissTest, AChangedSceneBakesAgainAndCachesTheNewBake) {
    load();
    editScene(GetParam());
    const std::size_t since = Log::capturedTotal();
    EXPECT_FALSE(load().fromCache);
    EXPECT_EQ(test::nav::countLines("the scene changed since the cached bake", since), 1);
    EXPECT_TRUE(load().fromCache);
}

const char* const kChangeNames[] = {"WallMoved", "AgentRadius", "NewShape"};

INSTANTIATE_TEST_SUITE_P(
    Changes, NavCacheMissTest,
    ::testing::Values(
        [](nlohmann::json& s) {
            s["objects"][2]["position"] = {0, 1.5, -3.5};
        },  // wall moved
        [](nlohmann::json& s) { s["objects"][0]["components"][0]["agentRadius"] = 0.5; },
        [](nlohmann::json& s) {  // one more static shape
            s["objects"].push_back(
                {{"name", "Post"},
                 {"position", {8, 1, 8}},
                 {"components", {{{"type", "CapsuleCollider"}, {"radius", 0.3}}}}});
        }),
    [](const auto& info) { return std::string(kChangeNames[info.index]); });

struct Damage {
    const char* name;
    std::function<void(std::vector<char>&)> apply;
    const char* says;
    friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

class NavCacheDamageTest : public NavCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(NavCacheDamageTest, ADamagedOrForeignFileIsRefusedAndBakedOver) {
    const int polygons = load().polygons;
    std::vector<char> bytes;
    {
        std::string text = test::nav::readText(cacheFile());
        bytes.assign(text.begin(), text.end());
    }
    GetParam().apply(bytes);
    test::nav::writeText(cacheFile(), std::string(bytes.begin(), bytes.end()));

    const std::size_t since = Log::capturedTotal();
    Loaded again = load();
    EXPECT_FALSE(again.fromCache);
    EXPECT_EQ(again.polygons, polygons);
    EXPECT_EQ(
        test::nav::countLines("NAV: scene \"wall\": refused the cached navigation mesh", since), 1);
    EXPECT_EQ(test::nav::countLines(GetParam().says, since), 1);
    EXPECT_EQ(test::nav::countLines("baking again", since), 1);
    EXPECT_TRUE(load().fromCache);  // the bake replaced the bad file
}

INSTANTIATE_TEST_SUITE_P(
    Files, NavCacheDamageTest,
    ::testing::Values(
        Damage{"FlippedByte", [](std::vector<char>& b) { b[b.size() / 2] ^= 0x5a; },
               "its checksum does not match"},
        Damage{"CutShort", [](std::vector<char>& b) { b.resize(b.size() * 2 / 3); },
               "its length does not match its header"},
        Damage{"CutInItsHeader", [](std::vector<char>& b) { b.resize(20); },
               "cut short inside its header"},
        Damage{"Foreign",
               [](std::vector<char>& b) {
                   b.assign({'G', 'I', 'F', '8', '9', 'a'});
               },
               "not a navigation cache file"},
        Damage{"Empty", [](std::vector<char>& b) { b.clear(); }, "not a navigation cache file"},
        Damage{"OtherFormat", [](std::vector<char>& b) { b[8] = 99; }, "written in format 99/"}),
    [](const auto& info) { return std::string(info.param.name); });

// A cache claiming hundreds of megabytes is refused by its size, unread, and baked over.
TEST_F(NavCacheTest, ACacheFarTooBigIsRefusedUnreadAndBakedOver) {
    const int polygons = load().polygons;
    std::filesystem::resize_file(cacheFile(), std::uintmax_t(300) << 20);  // sparse: no disk
    const std::size_t since = Log::capturedTotal();
    Loaded again = load();
    EXPECT_FALSE(again.fromCache);
    EXPECT_EQ(again.polygons, polygons);
    EXPECT_EQ(test::nav::countLines("more than the 256 MB such a file may hold", since), 1);
    EXPECT_TRUE(load().fromCache);
}

// Every cut and every flipped byte of a sound file is refused before Detour sees any of it.
TEST(NavCacheCodecTest, NoCutOrFlipOfAFileGetsThrough) {
    platform::NavGeometry geometry;
    geometry.addBox({-10, -1, -10}, {10, 0, 10});
    geometry.addBox({-1, 0, -1}, {1, 3, 1});
    platform::NavBakeSettings settings;
    platform::NavMeshTiles tiles;
    std::string error;
    ASSERT_EQ(platform::NavBaker::bake(geometry, settings, tiles, error),
              platform::NavBaker::Outcome::Baked)
        << error;
    const std::uint64_t key = platform::NavMeshCache::key(geometry, settings);
    const std::vector<std::uint8_t> sound = platform::NavMeshCache::encode(key, tiles);
    platform::NavMeshTiles out;
    std::string why;
    ASSERT_EQ(platform::NavMeshCache::decode(sound, key, out, why),
              platform::NavMeshCache::Read::Hit);
    EXPECT_EQ(platform::NavMeshCache::decode(sound, key + 1, out, why),
              platform::NavMeshCache::Read::Stale);
    for (std::size_t n = 0; n < sound.size(); ++n) {
        std::vector<std::uint8_t> cut(sound.begin(), sound.begin() + long(n));
        ASSERT_EQ(platform::NavMeshCache::decode(cut, key, out, why),
                  platform::NavMeshCache::Read::Refused)
            << "cut at " << n;
        std::vector<std::uint8_t> flipped = sound;
        flipped[n] ^= 0x01;
        ASSERT_NE(platform::NavMeshCache::decode(flipped, key, out, why),
                  platform::NavMeshCache::Read::Hit)
            << "flipped byte " << n;
    }
}

// A file whose checksum was made to match still has every tile checked: a polygon pointing at a
// vertex the tile does not hold is refused, not handed to Detour.
TEST(NavCacheCodecTest, AForgedTileIsRefusedEvenWithAMatchingChecksum) {
    platform::NavGeometry geometry;
    geometry.addBox({-10, -1, -10}, {10, 0, 10});
    platform::NavBakeSettings settings;
    platform::NavMeshTiles tiles;
    std::string error;
    ASSERT_EQ(platform::NavBaker::bake(geometry, settings, tiles, error),
              platform::NavBaker::Outcome::Baked);
    std::vector<std::uint8_t>& tile = tiles.tiles.front();
    const std::size_t headerSize = (sizeof(dtMeshHeader) + 3) & ~std::size_t(3);
    dtMeshHeader header;
    std::memcpy(&header, tile.data(), sizeof(header));
    const std::size_t firstPoly = headerSize + ((sizeof(float) * 3 * header.vertCount + 3) & ~3u);
    dtPoly poly;
    std::memcpy(&poly, tile.data() + firstPoly, sizeof(poly));
    poly.verts[0] = std::uint16_t(header.vertCount + 7);
    std::memcpy(tile.data() + firstPoly, &poly, sizeof(poly));

    const std::uint64_t key = platform::NavMeshCache::key(geometry, settings);
    platform::NavMeshTiles out;
    std::string why;
    EXPECT_EQ(
        platform::NavMeshCache::decode(platform::NavMeshCache::encode(key, tiles), key, out, why),
        platform::NavMeshCache::Read::Refused);
    EXPECT_EQ(why, "a tile's polygon points outside the tile");
}

}  // namespace
