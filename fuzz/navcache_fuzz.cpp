// The navigation cache file (DATA/navcache/SCENE.navmesh). Each input is read twice: as it is
// (a damaged file: refused by its checks, whatever they are), and with its length and checksum
// made to match and its key taken as the one asked for (a foreign file that passes every check
// a file from disk can pass, as one written by another build or on purpose would). What reads
// as a hit is then built into a Detour mesh the way a scene load does, and walked and searched:
// nothing in it may be trusted that was not checked.
#include <DetourNavMesh.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/nav/NavHasher.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshCache.h"

namespace {

// The layout NavMeshCache writes: magic, format, Detour version, key, length, checksum.
constexpr std::size_t kKeyAt = 16;
constexpr std::size_t kLengthAt = 24;
constexpr std::size_t kChecksumAt = 32;
constexpr std::size_t kHeaderSize = 40;
constexpr std::uint64_t kAskedKey = 0x5eed5eed5eed5eedull;

void reseal(std::vector<std::uint8_t>& bytes) {
    std::memcpy(bytes.data() + kKeyAt, &kAskedKey, sizeof(kAskedKey));
    const std::uint64_t length = bytes.size() - kHeaderSize;
    std::memcpy(bytes.data() + kLengthAt, &length, sizeof(length));
    platform::NavHasher h;
    h.add(bytes.data(), kChecksumAt);
    h.add(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize);
    const std::uint64_t sum = h.digest();
    std::memcpy(bytes.data() + kChecksumAt, &sum, sizeof(sum));
}

void checkRefusal(platform::NavMeshCache::Read r, const platform::NavMeshTiles& tiles,
                  const std::string& why) {
    if (r == platform::NavMeshCache::Read::Hit) {
        return;
    }
    if (!tiles.tiles.empty()) {
        __builtin_trap();  // a refused file leaves nothing behind
    }
    if (r == platform::NavMeshCache::Read::Refused) {
        fuzz::expectOneLine(why);
    }
}

// What agents and the game ask of a mesh: nearest points, paths, walks along it.
void use(const platform::NavMesh& mesh, const platform::NavMeshTiles& tiles) {
    dtMeshHeader h;
    std::memcpy(&h, tiles.tiles.front().data(), sizeof(h));
    const glm::vec3 lo(h.bmin[0], h.bmin[1], h.bmin[2]);
    const glm::vec3 hi(h.bmax[0], h.bmax[1], h.bmax[2]);
    const glm::vec3 mid = (lo + hi) * 0.5f;
    const glm::vec3 extents(2, 4, 2);
    platform::NavMesh::PolyRef ref = 0;
    glm::vec3 point;
    mesh.nearest(mid, extents, ref, point);
    (void)mesh.samplePosition(lo, 5);
    const platform::NavPath path = mesh.findPath(lo, hi, extents);
    for (const glm::vec3& c : path.corners) {
        (void)c;
    }
    (void)mesh.findPath(hi, mid, glm::vec3(1e6f));
    (void)mesh.raycast(lo, hi, extents);
    (void)mesh.raycast(mid, lo, extents);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    platform::NavMeshTiles tiles;
    std::string why;
    checkRefusal(platform::NavMeshCache::decode(bytes, kAskedKey, tiles, why), tiles, why);

    if (bytes.size() < kHeaderSize) {
        return 0;
    }
    reseal(bytes);
    why.clear();
    const platform::NavMeshCache::Read r =
        platform::NavMeshCache::decode(bytes, kAskedKey, tiles, why);
    checkRefusal(r, tiles, why);
    if (r != platform::NavMeshCache::Read::Hit) {
        fuzz::show("resealed, refused: " + why);
        return 0;
    }
    std::string error;
    std::shared_ptr<platform::NavMesh> mesh = platform::NavMesh::build(tiles, error);
    if (!mesh) {
        fuzz::show("resealed, not built: " + error);
        fuzz::expectOneLine(error);
        return 0;
    }
    fuzz::show("built: " + std::to_string(mesh->tileCount()) + " tiles, " +
               std::to_string(mesh->polygonCount()) + " polygons");
    if (!tiles.tiles.empty()) {
        use(*mesh, tiles);
    }
    return 0;
}
