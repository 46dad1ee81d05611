#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cfloat>
#include <cstring>
#include <type_traits>

namespace platform {
namespace {

static_assert(std::is_same_v<NavMesh::PolyRef, dtPolyRef>, "32-bit polygon references");

// Search nodes of a path query: Detour's most. A long winding path over small tiles needs many
// (a polygon on a tile edge takes one node per side it is entered from); 2 MB of pool is cheap
// next to a path that stops short.
constexpr int kQueryNodes = 65535;
constexpr int kMaxPathPolys = 1024;

template <class T>
T readAt(const std::uint8_t* data, std::size_t offset) {
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

std::size_t align4(std::size_t n) {
    return (n + 3) & ~std::size_t(3);
}

}  // namespace

bool NavMesh::validTile(const std::uint8_t* data, std::size_t size, std::string& error) {
    const std::size_t headerSize = align4(sizeof(dtMeshHeader));
    if (size < headerSize) {
        error = "a tile is shorter than its header";
        return false;
    }
    const auto h = readAt<dtMeshHeader>(data, 0);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        error = "a tile has no Detour header of this version";
        return false;
    }
    constexpr int kCap = 1 << 24;
    for (int n : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                  h.detailTriCount, h.bvNodeCount}) {
        if (n < 0 || n > kCap) {
            error = "a tile's counts are out of range";
            return false;
        }
    }
    if (h.offMeshConCount != 0 || h.detailMeshCount != h.polyCount) {
        error = "a tile holds parts this engine never bakes";
        return false;
    }
    const std::size_t verts = headerSize;
    const std::size_t polys = verts + align4(sizeof(float) * 3 * std::size_t(h.vertCount));
    const std::size_t links = polys + align4(sizeof(dtPoly) * std::size_t(h.polyCount));
    const std::size_t details = links + align4(sizeof(dtLink) * std::size_t(h.maxLinkCount));
    const std::size_t detailVerts =
        details + align4(sizeof(dtPolyDetail) * std::size_t(h.detailMeshCount));
    const std::size_t detailTris =
        detailVerts + align4(sizeof(float) * 3 * std::size_t(h.detailVertCount));
    const std::size_t bvNodes = detailTris + align4(4 * std::size_t(h.detailTriCount));
    const std::size_t end = bvNodes + align4(sizeof(dtBVNode) * std::size_t(h.bvNodeCount));
    if (end != size) {
        error = "a tile's length does not match its header";
        return false;
    }
    for (int i = 0; i < h.polyCount; ++i) {
        const auto p = readAt<dtPoly>(data, polys + sizeof(dtPoly) * std::size_t(i));
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON ||
            p.getType() != DT_POLYTYPE_GROUND) {
            error = "a tile has a malformed polygon";
            return false;
        }
        for (int j = 0; j < p.vertCount; ++j) {
            const unsigned short nei = p.neis[j];
            if (p.verts[j] >= h.vertCount ||
                ((nei & DT_EXT_LINK) == 0 && nei != 0 && nei > h.polyCount)) {
                error = "a tile's polygon points outside the tile";
                return false;
            }
        }
        const auto d = readAt<dtPolyDetail>(data, details + sizeof(dtPolyDetail) * std::size_t(i));
        if (std::size_t(d.vertBase) + d.vertCount > std::size_t(h.detailVertCount) ||
            std::size_t(d.triBase) + d.triCount > std::size_t(h.detailTriCount)) {
            error = "a tile's detail mesh points outside the tile";
            return false;
        }
        for (int t = 0; t < d.triCount; ++t) {
            const std::uint8_t* tri = data + detailTris + 4 * (std::size_t(d.triBase) + t);
            for (int k = 0; k < 3; ++k) {
                if (tri[k] >= p.vertCount + d.vertCount) {
                    error = "a tile's detail triangle points outside its polygon";
                    return false;
                }
            }
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const auto n = readAt<dtBVNode>(data, bvNodes + sizeof(dtBVNode) * std::size_t(i));
        if ((n.i >= 0 && n.i >= h.polyCount) || (n.i < 0 && i - n.i > h.bvNodeCount)) {
            error = "a tile's search tree points outside the tile";
            return false;
        }
    }
    return true;
}

std::shared_ptr<NavMesh> NavMesh::build(const NavMeshTiles& tiles, std::string& error) {
    for (const auto& t : tiles.tiles) {
        if (!validTile(t.data(), t.size(), error)) {
            return nullptr;
        }
    }
    std::shared_ptr<NavMesh> mesh(new NavMesh());
    mesh->mesh_ = dtAllocNavMesh();
    mesh->query_ = dtAllocNavMeshQuery();
    mesh->filter_ = std::make_unique<dtQueryFilter>();
    if (mesh->mesh_ == nullptr || mesh->query_ == nullptr) {
        error = "out of memory for the navigation mesh";
        return nullptr;
    }
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    dtVcopy(params.orig, tiles.origin);
    params.tileWidth = tiles.tileWidth;
    params.tileHeight = tiles.tileHeight;
    params.maxTiles = tiles.maxTiles;
    params.maxPolys = tiles.maxPolys;
    if (!(params.tileWidth > 0 && params.tileHeight > 0) ||
        dtStatusFailed(mesh->mesh_->init(&params))) {
        error = "Detour refused the navigation mesh's grid";
        return nullptr;
    }
    for (const auto& t : tiles.tiles) {
        auto* data = static_cast<unsigned char*>(dtAlloc(int(t.size()), DT_ALLOC_PERM));
        if (data == nullptr) {
            error = "out of memory for a navigation tile";
            return nullptr;
        }
        std::memcpy(data, t.data(), t.size());
        if (dtStatusFailed(
                mesh->mesh_->addTile(data, int(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(data);
            error = "Detour refused a navigation tile";
            return nullptr;
        }
        const auto h = readAt<dtMeshHeader>(t.data(), 0);
        mesh->polygons_ += h.polyCount;
        mesh->vertices_ += h.vertCount;
        ++mesh->tiles_;
    }
    if (dtStatusFailed(mesh->query_->init(mesh->mesh_, kQueryNodes))) {
        error = "out of memory for navigation queries";
        return nullptr;
    }
    return mesh;
}

NavMesh::~NavMesh() {
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

bool NavMesh::nearest(const glm::vec3& p, const glm::vec3& halfExtents, PolyRef& ref,
                      glm::vec3& point) const {
    ref = 0;
    float out[3];
    dtStatus s = query_->findNearestPoly(&p.x, &halfExtents.x, filter_.get(), &ref, out);
    if (dtStatusFailed(s) || ref == 0) {
        return false;
    }
    point = glm::vec3(out[0], out[1], out[2]);
    return true;
}

std::optional<glm::vec3> NavMesh::samplePosition(const glm::vec3& p, float maxDistance) const {
    if (!(maxDistance >= 0)) {
        return std::nullopt;
    }
    PolyRef ref = 0;
    glm::vec3 point;
    if (!nearest(p, glm::vec3(maxDistance), ref, point) || glm::distance(point, p) > maxDistance) {
        return std::nullopt;
    }
    return point;
}

bool NavMesh::findPolygons(PolyRef start, const glm::vec3& from, PolyRef end, const glm::vec3& to,
                           std::vector<PolyRef>& out, bool& partial) const {
    out.resize(kMaxPathPolys);
    int count = 0;
    dtStatus s = query_->findPath(start, end, &from.x, &to.x, filter_.get(), out.data(), &count,
                                  kMaxPathPolys);
    out.resize(std::size_t(std::max(count, 0)));
    if (dtStatusFailed(s) || count == 0) {
        out.clear();
        return false;
    }
    partial = dtStatusDetail(s, DT_PARTIAL_RESULT) || out.back() != end;
    return true;
}

void NavMesh::straighten(const glm::vec3& from, const glm::vec3& to, const PolyRef* polygons,
                         int count, std::vector<glm::vec3>& out) const {
    out.clear();
    if (count <= 0) {
        return;
    }
    std::vector<float> points(std::size_t(kMaxPathPolys) * 3);
    int n = 0;
    query_->findStraightPath(&from.x, &to.x, polygons, count, points.data(), nullptr, nullptr, &n,
                             kMaxPathPolys);
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        out.emplace_back(points[std::size_t(i * 3)], points[std::size_t(i * 3 + 1)],
                         points[std::size_t(i * 3 + 2)]);
    }
}

NavPath NavMesh::findPath(const glm::vec3& from, const glm::vec3& to,
                          const glm::vec3& halfExtents) const {
    NavPath path;
    PolyRef startRef = 0, endRef = 0;
    glm::vec3 start, end;
    if (!nearest(from, halfExtents, startRef, start) || !nearest(to, halfExtents, endRef, end)) {
        return path;
    }
    std::vector<PolyRef> polys;
    bool partial = false;
    if (!findPolygons(startRef, start, endRef, end, polys, partial)) {
        return path;
    }
    glm::vec3 goal = end;
    if (partial) {
        // Head for the reachable point nearest the goal, on the last polygon.
        float closest[3];
        query_->closestPointOnPoly(polys.back(), &end.x, closest, nullptr);
        goal = glm::vec3(closest[0], closest[1], closest[2]);
    }
    straighten(start, goal, polys.data(), int(polys.size()), path.corners);
    path.status = path.corners.empty() ? NavPathStatus::None
                  : partial            ? NavPathStatus::Partial
                                       : NavPathStatus::Complete;
    return path;
}

NavRaycastHit NavMesh::raycast(const glm::vec3& from, const glm::vec3& to,
                               const glm::vec3& halfExtents) const {
    NavRaycastHit hit;
    PolyRef startRef = 0;
    glm::vec3 start;
    if (!nearest(from, halfExtents, startRef, start)) {
        return hit;
    }
    hit.started = true;
    float t = 0;
    float normal[3] = {0, 0, 0};
    PolyRef polys[kMaxPathPolys / 4];
    int count = 0;
    dtStatus s = query_->raycast(startRef, &start.x, &to.x, filter_.get(), &t, normal, polys,
                                 &count, kMaxPathPolys / 4);
    if (dtStatusFailed(s)) {
        hit.point = start;
        return hit;
    }
    hit.blocked = t <= 1.0f;
    glm::vec3 target = hit.blocked ? start + (to - start) * t : to;
    // The walk runs in the ground plane; give the stopping point the surface's height there.
    float y = target.y;
    if (count > 0 && dtStatusSucceed(query_->getPolyHeight(polys[count - 1], &target.x, &y))) {
        target.y = y;
    }
    hit.point = target;
    hit.normal = hit.blocked ? glm::vec3(normal[0], normal[1], normal[2]) : glm::vec3(0);
    hit.distance = glm::distance(start, target);
    return hit;
}

}  // namespace platform
