// The navigation cache in the data folder: a second load reads it, a changed scene bakes again,
// and a damaged or foreign file is baked over and never handed to Detour.
#include <gtest/gtest.h>

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>

#include "helpers/TestEngine.h"
#include "platform/nav/NavBaker.h"
#include "platform/nav/NavMesh.h"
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
    // Each test gets its own copy of the scene, so editing it leaves the shared file alone.
    void SetUp() override {
        test::nav::writeText(content_ / "wall.json",
                             test::nav::readText(test::nav::scenes() / "nav_wall.json"));
    }

    // The cache file takes its name from the scene file, so an edited wall.json still maps to the
    // same cache file, whose content is then out of date.
    fs::path cacheFile() const { return data_.path() / "navcache" / "wall.navmesh"; }

    // Loads the scene in a fresh engine; returns the polygon count (0: no mesh) and whether the
    // mesh came from the cache, after checking that a path still goes round the wall.
    struct Loaded {
        int polygons = 0;
        bool fromCache = false;
    };
    // The engine lives only for this call, so a later load can get the mesh from nowhere but the
    // data folder. The checks are EXPECTs because an ASSERT cannot return from a function that
    // gives back a value. An empty path means an engine without a data folder.
    Loaded load(const fs::path& data) {
        auto engine = test::nav::makeEngine(content_.path(), data);
        std::string error;
        EXPECT_TRUE(engine->scenes().loadFileNow(content_ / "wall.json", error)) << error;
        auto* nav = engine->module<NavigationModule>();
        EXPECT_EQ(nav->findPath({-5, 0, 0}, {5, 0, 0}).status, platform::NavPathStatus::Complete);
        return {nav->polygonCount(), nav->meshFromCache()};
    }
    Loaded load() { return load(data_.path()); }

    // Rewrites the scene in place; the next load() sees the change. An edit has to leave a way
    // from (-5, 0, 0) to (5, 0, 0), since load() expects a complete path each time.
    void editScene(const std::function<void(nlohmann::json&)>& edit) {
        nlohmann::json scene = nlohmann::json::parse(test::nav::readText(content_ / "wall.json"));
        edit(scene);
        test::nav::writeText(content_ / "wall.json", scene.dump());
    }

    // Both folders last for the whole test, which lets the cache outlive the engines that write
    // and read it.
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

    // Taken anew, so that the count of "baked" lines below covers the second load alone and can be
    // 0.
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
    // The braces make an empty path, so this is the overload that takes a folder and not the one
    // that uses data_.
    EXPECT_FALSE(load({}).fromCache);
    EXPECT_FALSE(load({}).fromCache);
    EXPECT_EQ(test::nav::countLines("no disk cache", since), 2);
}

// The parameter is an edit of the parsed scene, applied between two loads.
class NavCacheMissTest
    : public NavCacheTest,
      public ::testing::WithParamInterface<std::function<void(nlohmann::json&)>> {};

// The first load fills the cache, the second must find it out of date, and the third proves that
// the second wrote its own bake over the old file.
TEST_P(NavCacheMissTest, AChangedSceneBakesAgainAndCachesTheNewBake) {
    load();
    editScene(GetParam());
    const std::size_t since = Log::capturedTotal();
    EXPECT_FALSE(load().fromCache);
    EXPECT_EQ(test::nav::countLines("the scene changed since the cached bake", since), 1);
    EXPECT_TRUE(load().fromCache);
}

// Looked up by the index of the parameter, as a function has no name to print. Names and edits
// must stay in the same order, and a new edit needs a new name here.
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

// One way to spoil a cache file: apply changes its bytes in place, and says is a part of the
// reason the log must give.
struct Damage {
    const char* name;
    std::function<void(std::vector<char>&)> apply;
    const char* says;
    friend void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }
};

class NavCacheDamageTest : public NavCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(NavCacheDamageTest, ADamagedOrForeignFileIsRefusedAndBakedOver) {
    // Writes a sound file to spoil and keeps its polygon count, which the bake after the refusal
    // must reach again.
    const int polygons = load().polygons;
    std::vector<char> bytes;
    {
        std::string text = test::nav::readText(cacheFile());
        bytes.assign(text.begin(), text.end());
    }
    // The damage may change the length as well as the content, so the whole file is written back
    // from the changed bytes.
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

// The reasons show the order of the checks. Empty and foreign files are shorter than the header
// yet are reported as not being cache files, so the signature comes first; 20 bytes keep the
// signature but not the whole header. Cutting a third off keeps the header, whose length then
// disagrees, and a flip in the middle keeps the length, so only the checksum can tell.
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
                   // The opening bytes of a GIF image.
                   b.assign({'G', 'I', 'F', '8', '9', 'a'});
               },
               "not a navigation cache file"},
        Damage{"Empty", [](std::vector<char>& b) { b.clear(); }, "not a navigation cache file"},
        Damage{"OtherFormat", [](std::vector<char>& b) { b[8] = 99; }, "written in format 99/"}),
    [](const auto& info) { return std::string(info.param.name); });

// A cache claiming hundreds of megabytes is refused by its size, unread, and baked over.
TEST_F(NavCacheTest, ACacheFarTooBigIsRefusedUnreadAndBakedOver) {
    const int polygons = load().polygons;
    // The header at the front stays sound, and the length would disagree with it too; the line
    // expected below shows that the size limit is applied first.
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
    // A floor of 20 x 20 m with its top at y = 0, and a block standing on it. The scene is kept
    // small because the loop below decodes the file twice for each of its bytes.
    geometry.addBox({-10, -1, -10}, {10, 0, 10});
    geometry.addBox({-1, 0, -1}, {1, 3, 1});
    platform::NavBakeSettings settings;
    platform::NavMeshTiles tiles;
    std::string error;
    ASSERT_EQ(platform::NavBaker::bake(geometry, settings, tiles, error),
              platform::NavBaker::Outcome::Baked)
        << error;
    // The key is made from the geometry and the settings. It is stored in the file, and decode
    // compares it with the key of the scene being loaded.
    const std::uint64_t key = platform::NavMeshCache::key(geometry, settings);
    const std::vector<std::uint8_t> sound = platform::NavMeshCache::encode(key, tiles);
    platform::NavMeshTiles out;
    std::string why;
    ASSERT_EQ(platform::NavMeshCache::decode(sound, key, out, why),
              platform::NavMeshCache::Read::Hit);
    // A sound file under another key is Stale, not Refused: it belongs to a different scene or
    // settings and is not damaged.
    EXPECT_EQ(platform::NavMeshCache::decode(sound, key + 1, out, why),
              platform::NavMeshCache::Read::Stale);
    // Cuts run from an empty file to one that lacks only its last byte; the whole file is the Hit
    // checked above.
    for (std::size_t n = 0; n < sound.size(); ++n) {
        std::vector<std::uint8_t> cut(sound.begin(), sound.begin() + long(n));
        ASSERT_EQ(platform::NavMeshCache::decode(cut, key, out, why),
                  platform::NavMeshCache::Read::Refused)
            << "cut at " << n;
        std::vector<std::uint8_t> flipped = sound;
        // Flips a single bit, the smallest change a byte can have.
        flipped[n] ^= 0x01;
        // Only a Hit is ruled out here, since a flip that lands in the stored key may read as
        // Stale instead of Refused.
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
    // A reference, so the forgery goes into the tiles that are encoded below, and the checksum is
    // computed over the forged bytes.
    std::vector<std::uint8_t>& tile = tiles.tiles.front();
    // A Detour tile is one block with the header first, then the vertices, then the polygons, each
    // part rounded up to a multiple of 4 bytes: 13 would become 16.
    const std::size_t headerSize = (sizeof(dtMeshHeader) + 3) & ~std::size_t(3);
    dtMeshHeader header;
    // Copied out and back with memcpy, because a byte vector holds no dtMeshHeader or dtPoly
    // objects to point at.
    std::memcpy(&header, tile.data(), sizeof(header));
    const std::size_t firstPoly = headerSize + ((sizeof(float) * 3 * header.vertCount + 3) & ~3u);
    dtPoly poly;
    std::memcpy(&poly, tile.data() + firstPoly, sizeof(poly));
    // Valid indices run from 0 to vertCount - 1, so with 4 vertices this would point at vertex 11.
    poly.verts[0] = std::uint16_t(header.vertCount + 7);
    std::memcpy(tile.data() + firstPoly, &poly, sizeof(poly));

    const std::uint64_t key = platform::NavMeshCache::key(geometry, settings);
    platform::NavMeshTiles out;
    std::string why;
    EXPECT_EQ(
        platform::NavMeshCache::decode(platform::NavMeshCache::encode(key, tiles), key, out, why),
        platform::NavMeshCache::Read::Refused);
    // The exact reason matters: a refusal by some other check would not show that the polygon's
    // corners are looked at.
    EXPECT_EQ(why, "a tile's polygon points outside the tile");
}

// The layout of a tile blob, for forging one part of it.
struct TileParts {
    // Works out where each part starts by adding up the sizes of the parts before it, in Detour's
    // order: header, vertices, polygons, links, detail meshes, detail vertices, detail triangles,
    // search tree. The links and detail vertices are measured only to get past them. The tile must
    // hold a sound header, since the counts come from there.
    explicit TileParts(std::vector<std::uint8_t>& t) : tile(t) {
        std::memcpy(&header, tile.data(), sizeof(header));
        const auto align = [](std::size_t n) { return (n + 3) & ~std::size_t(3); };
        verts = align(sizeof(dtMeshHeader));
        polys = verts + align(sizeof(float) * 3 * std::size_t(header.vertCount));
        const std::size_t links = polys + align(sizeof(dtPoly) * std::size_t(header.polyCount));
        details = links + align(sizeof(dtLink) * std::size_t(header.maxLinkCount));
        const std::size_t detailVerts =
            details + align(sizeof(dtPolyDetail) * std::size_t(header.detailMeshCount));
        detailTris = detailVerts + align(sizeof(float) * 3 * std::size_t(header.detailVertCount));
        // A detail triangle takes 4 bytes: three corner indices and a byte of edge flags.
        bvNodes = detailTris + align(4 * std::size_t(header.detailTriCount));
    }
    // Reads a copy of a T at a byte offset. Nothing checks the offset against the tile's size, and
    // T must be a type that can be copied byte by byte.
    template <class T>
    T get(std::size_t at) const {
        T v;
        std::memcpy(&v, tile.data() + at, sizeof(T));
        return v;
    }
    template <class T>
    void put(std::size_t at, const T& v) {
        std::memcpy(tile.data() + at, &v, sizeof(T));
    }
    // header is a copy, so a change to it reaches the tile only through this call.
    void putHeader() { put(0, header); }

    // Refers to the caller's tile, which must outlive this object.
    std::vector<std::uint8_t>& tile;
    dtMeshHeader header;
    std::size_t verts = 0, polys = 0, details = 0, detailTris = 0, bvNodes = 0;
};

// Whole files that pass the checksum but hold what no bake makes: numbers that are not finite,
// polygons that would send Detour's walks round in circles or through a null pointer, a grid far
// away or larger than any bake, table sizes that do not fit. Each is refused by name.
TEST(NavCacheCodecTest, AForgedGridOrPolygonIsRefusedByName) {
    platform::NavGeometry geometry;
    geometry.addBox({-10, -1, -10}, {10, 0, 10});
    // The block leaves a hole in the walkable floor, which a single convex polygon cannot cover.
    // The ASSERT below makes sure the first tile really has more than one.
    geometry.addBox({-1, 0, -1}, {1, 3, 1});
    platform::NavBakeSettings settings;
    platform::NavMeshTiles baked;
    std::string error;
    ASSERT_EQ(platform::NavBaker::bake(geometry, settings, baked, error),
              platform::NavBaker::Outcome::Baked);
    ASSERT_GE(TileParts(baked.tiles.front()).header.polyCount, 2);
    const float inf = std::numeric_limits<float>::infinity();
    // forge may change the grid data around the tiles, through its first argument, or the first
    // tile's bytes, through its second. why is compared as a whole, not searched for.
    struct Case {
        const char* what;
        std::function<void(platform::NavMeshTiles&, TileParts&)> forge;
        const char* why;
    };
    const Case cases[] = {
        {"infinite bounds",
         [&](auto&, TileParts& p) {
             p.header.bmin[0] = -inf;
             p.putHeader();
         },
         "a tile's bounds or sizes are not finite numbers a bake makes"},
        {"no search-tree scale",
         [](auto&, TileParts& p) {
             // Detour multiplies a search box by this factor to compare it with the tree's integer
             // boxes; 0 would shrink each search to the tile's corner.
             p.header.bvQuantFactor = 0;
             p.putHeader();
         },
         "a tile's bounds or sizes are not finite numbers a bake makes"},
        {"a second layer",
         [](auto&, TileParts& p) {
             p.header.layer = 1;
             p.putHeader();
         },
         "a tile holds parts this engine never bakes"},
        {"a corner that is not a number",
         [](auto&, TileParts& p) { p.put(p.verts + 4, std::nanf("")); },
         "a tile has a corner that is not a finite point"},
        {"a flat polygon",
         [](auto&, TileParts& p) {
             auto poly = p.get<dtPoly>(p.polys);
             // Three corners in one place leave the polygon's first triangle without area.
             poly.verts[1] = poly.verts[2] = poly.verts[0];
             p.put(p.polys, poly);
         },
         "a tile has a polygon that is flat or wound the other way"},
        {"a neighbour that does not border it",
         [](auto&, TileParts& p) {
             auto poly = p.get<dtPoly>(p.polys);
             // Neighbours are stored as index + 1, with 0 for none, so 1 means polygon 0, the very
             // one being changed.
             poly.neis[0] = 1;  // itself
             p.put(p.polys, poly);
         },
         "a tile has a polygon whose neighbour does not share its edge"},
        {"no outline in the detail mesh",
         [](auto&, TileParts& p) {
             const auto d = p.get<dtPolyDetail>(p.details);
             for (int t = 0; t < d.triCount; ++t) {
                 // Clears the edge flags, the fourth byte, of each detail triangle of the first
                 // polygon. With triBase 2 and t = 1 that is byte 4 * 3 + 3 = 15 of the table.
                 p.tile[p.detailTris + 4 * (std::size_t(d.triBase) + std::size_t(t)) + 3] = 0;
             }
         },
         "a tile's polygon has no triangles along its outline"},
        {"a search-tree jump of the lowest int",
         [](auto&, TileParts& p) {
             auto n = p.get<dtBVNode>(p.bvNodes);
             // A negative i in a tree node tells Detour how many nodes to skip, as -i. The lowest
             // int has no positive counterpart, so negating it overflows.
             n.i = std::numeric_limits<int>::min();
             p.put(p.bvNodes, n);
         },
         "a tile's search tree points outside the tile"},
        {"no tile size", [](auto& t, TileParts&) { t.tileWidth = 0; },
         "its grid is not one a bake makes (origin or tile size)"},
        {"an infinite origin", [&](auto& t, TileParts&) { t.origin[2] = inf; },
         "its grid is not one a bake makes (origin or tile size)"},
        {"a place far out on the grid",
         [](auto&, TileParts& p) {
             p.header.x = 1 << 20;
             p.putHeader();
         },
         "a tile lies outside the grid"},
        {"a tile away from its place",
         [](auto&, TileParts& p) {
             // Both bounds move by the same amount, so the box stays finite and about as large as
             // before; what is wrong is its distance from the tile's place on the grid.
             p.header.bmin[0] += 1e6f;
             p.header.bmax[0] += 1e6f;
             p.putHeader();
         },
         "a tile lies away from its place on the grid"},
        {"a table size that is no power of two", [](auto& t, TileParts&) { t.maxTiles = 3; },
         "its table sizes do not fit its tiles"},
        {"references wider than 32 bits",
         [](auto& t, TileParts&) {
             // Both sizes are powers of two, unlike the 3 above, but each needs 16 bits. Together
             // they fill a 32-bit reference and leave no room for the salt that Detour keeps in it
             // as well.
             t.maxTiles = 1 << 16;
             t.maxPolys = 1 << 16;
         },
         "its table sizes do not fit its tiles"},
        {"counts that are not its tiles'", [](auto& t, TileParts&) { t.polygons += 1; },
         "its polygon and vertex counts do not match its tiles"},
    };
    const std::uint64_t key = platform::NavMeshCache::key(geometry, settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so that forgeries do not add up. parts must be made from the
        // copy, as it refers to the tile it changes.
        platform::NavMeshTiles tiles = baked;
        TileParts parts(tiles.tiles.front());
        c.forge(tiles, parts);
        platform::NavMeshTiles out;
        std::string why;
        // Encoding after the forgery gives the file a checksum that matches, so the refusal has to
        // come from the checks on the content.
        EXPECT_EQ(platform::NavMeshCache::decode(platform::NavMeshCache::encode(key, tiles), key,
                                                 out, why),
                  platform::NavMeshCache::Read::Refused);
        EXPECT_EQ(why, c.why);
        // A refused file leaves nothing half read in the output.
        EXPECT_TRUE(out.tiles.empty());
    }
}

// Detour visits every place of its grid that a search box covers: a box as wide as a float
// allows is cut to the mesh, and still finds the nearest point at once.
TEST(NavCacheCodecTest, AnEndlessSearchBoxFindsTheNearestPointAtOnce) {
    platform::NavGeometry geometry;
    geometry.addBox({-10, -1, -10}, {10, 0, 10});
    platform::NavBakeSettings settings;
    platform::NavMeshTiles tiles;
    std::string error;
    ASSERT_EQ(platform::NavBaker::bake(geometry, settings, tiles, error),
              platform::NavBaker::Outcome::Baked);
    const std::shared_ptr<platform::NavMesh> mesh = platform::NavMesh::build(tiles, error);
    ASSERT_TRUE(mesh) << error;
    // 0 is Detour's reference for no polygon, so the check for a nonzero value below shows that
    // one was found.
    platform::NavMesh::PolyRef ref = 0;
    glm::vec3 point;
    const float huge = std::numeric_limits<float>::max();
    // The point hangs 5 m above the floor, so the nearest point lies straight below it: x and z
    // stay as they are. The height gets a wider margin because the bake rounds heights to its
    // cells.
    ASSERT_TRUE(mesh->nearest({3, 5, -4}, glm::vec3(huge), ref, point));
    EXPECT_NE(ref, 0u);
    EXPECT_NEAR(point.x, 3, 1e-3f);
    EXPECT_NEAR(point.z, -4, 1e-3f);
    EXPECT_NEAR(point.y, 0, 0.5f);
    // A box of negative size and a centre that is not a number both find nothing, rather than some
    // arbitrary polygon.
    EXPECT_FALSE(mesh->nearest({3, 5, -4}, glm::vec3(-1), ref, point));
    EXPECT_FALSE(mesh->nearest({std::nanf(""), 0, 0}, glm::vec3(huge), ref, point));
    // Far outside the mesh the nearest point is still found, on its edge.
    ASSERT_TRUE(mesh->nearest({1e15f, 0, 0}, glm::vec3(huge), ref, point));
    // The floor ends at x = 10, so the answer has to come back from 1e15 to the mesh.
    EXPECT_LT(point.x, 10.5f);
}

}  // namespace
