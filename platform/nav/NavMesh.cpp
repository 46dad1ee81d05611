/*
 * Checks baked Detour tiles, builds a mesh from them and answers queries on it. Since Detour
 * trusts the bytes it is given, validTile proves each offset and index in a tile before anything
 * follows it, and validGrid checks that the tiles fit together. build copies the tiles into Detour
 * memory and records their joint bounds. Point, path and ray queries first snap their start to a
 * polygon through nearest, which relies on those bounds to keep its search small.
 */
#include "platform/nav/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace platform {
namespace {

// Polygon lists are handed to Detour as plain arrays of this type, so the two must be the same.
static_assert(std::is_same_v<NavMesh::PolyRef, dtPolyRef>, "32-bit polygon references");

// Search nodes of a path query: Detour's most. A long winding path over small tiles needs many
// (a polygon on a tile edge takes one node per side it is entered from); 2 MB of pool is cheap
// next to a path that stops short.
constexpr int kQueryNodes = 65535;
// Caps both the polygons of a path and the corners of its straightened line; a ray gets a quarter
// of it, 256 polygons.
constexpr int kMaxPathPolys = 1024;

template <class T>
T readAt(const std::uint8_t* data, std::size_t offset) {
    // Copied out because a byte buffer need not be aligned for T. Nothing is bounds-checked here,
    // so the caller must know that offset + sizeof(T) lies inside the data.
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    return value;
}

std::size_t align4(std::size_t n) {
    // Rounds up to a multiple of four, as Detour pads the sections of a tile: 5 becomes 8, and 8
    // stays 8.
    return (n + 3) & ~std::size_t(3);
}

bool finite3(const float* v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool powerOfTwo(int n) {
    // Taking one away flips the lowest set bit and those below it: 8 & 7 is 0, but 6 & 5 leaves 4.
    return n > 0 && (n & (n - 1)) == 0;
}

// Expects a power of two, as validGrid has made sure before the call: 1024 gives 10 and 1 gives 0.
int bitsOf(int powerOfTwo) {
    int bits = 0;
    while ((1 << bits) < powerOfTwo) {
        ++bits;
    }
    return bits;
}

// Detour walks from polygon to polygon across shared edges (a ray, a path's corridor) and stops
// only where there is no neighbour: polygons that claim neighbours they do not border, or that
// fold over each other, can send it round in circles for ever. A bake makes convex polygons
// all wound one way, each inner edge shared with its neighbour the other way round. Polygons
// with `indices` already checked.
bool soundPolygons(const std::uint8_t* data, const dtMeshHeader& h, std::size_t verts,
                   std::size_t polys, std::string& error) {
    auto poly = [&](int i) {
        return readAt<dtPoly>(data, polys + sizeof(dtPoly) * std::size_t(i));
    };
    auto corner = [&](unsigned short v) {
        // A vertex is three floats, 12 bytes, with z at byte 8. Height is left out, so the `y` of
        // the returned pair holds z.
        const auto x = readAt<float>(data, verts + 12 * std::size_t(v));
        const auto z = readAt<float>(data, verts + 12 * std::size_t(v) + 8);
        return glm::dvec2(x, z);
    };
    int winding = 0;
    for (int i = 0; i < h.polyCount; ++i) {
        const dtPoly p = poly(i);
        const int n = p.vertCount;
        double area = 0;
        for (int j = 0; j < n; ++j) {
            const glm::dvec2 a = corner(p.verts[j]), b = corner(p.verts[(j + 1) % n]);
            // The shoelace sum gives twice the signed area: (0,0), (1,0), (1,1) adds up to 1 for
            // an area of one half. Its sign tells the winding.
            area += a.x * b.y - b.x * a.y;
        }
        const int sign = area > 0 ? 1 : area < 0 ? -1 : 0;
        // The first polygon sets the winding for the whole tile, and each later one must match it.
        if (sign == 0 || (winding != 0 && sign != winding)) {
            error = "a tile has a polygon that is flat or wound the other way";
            return false;
        }
        winding = sign;
        for (int j = 0; j < n; ++j) {
            const glm::dvec2 a = corner(p.verts[j]), b = corner(p.verts[(j + 1) % n]),
                             c = corner(p.verts[(j + 2) % n]);
            const glm::dvec2 ab = b - a, bc = c - b;
            // Multiplying by the sign makes a turn the right way positive for either winding.
            // Three corners in a line give zero and are accepted.
            if ((ab.x * bc.y - ab.y * bc.x) * sign < 0) {
                error = "a tile has a polygon that is not convex";
                return false;
            }
            const unsigned short nei = p.neis[j];
            // Zero marks an edge with no neighbour, and the flag marks one on the tile's side;
            // neither holds the index of a polygon in this tile.
            if (nei == 0 || (nei & DT_EXT_LINK) != 0) {
                continue;
            }
            // Neighbours are stored as index plus one so that zero can mean none. validTile has
            // already limited the value to polyCount.
            const dtPoly q = poly(nei - 1);
            bool shared = false;
            for (int k = 0; k < q.vertCount && !shared; ++k) {
                // The neighbour must hold the same edge with its ends swapped and point back here:
                // if polygon 0 has edge 4 to 7 and names 2, polygon 1 needs edge 7 to 4 naming 1.
                shared = q.verts[k] == p.verts[(j + 1) % n] &&
                         q.verts[(k + 1) % q.vertCount] == p.verts[j] && q.neis[k] == i + 1;
            }
            if (!shared) {
                error = "a tile has a polygon whose neighbour does not share its edge";
                return false;
            }
        }
    }
    return true;
}

// Detour's nearest-polygon rule (a point above a polygon within climbing height is on it;
// otherwise the straight distance counts), over the polygons of whatever box it is given.
class NearestPolygon final : public dtPolyQuery {
public:
    // Both the query and the centre are kept by reference, so they must outlive this object.
    NearestPolygon(const dtNavMeshQuery& query, const float* center)
        : query_(query), center_(center) {}

    // Detour may call this several times in one search; the best polygon carries over from one
    // batch to the next.
    void process(const dtMeshTile* tile, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float closest[3];
            bool over = false;
            query_.closestPointOnPoly(refs[i], center_, closest, &over);
            float diff[3];
            dtVsub(diff, center_, closest);
            float d = 0;
            if (over) {
                // With a climb of 0.4, a height gap of 0.3 counts as 0, and a gap of 1 counts as
                // 0.6 squared, 0.36.
                d = dtAbs(diff[1]) - tile->header->walkableClimb;
                d = d > 0 ? d * d : 0;
            } else {
                d = dtVlenSqr(diff);
            }
            // Strictly less, so the polygon met first wins a tie, for instance between two that
            // both count as 0.
            if (d < best_) {
                best_ = d;
                ref_ = refs[i];
                dtVcopy(point_, closest);
            }
        }
    }

    dtPolyRef ref() const { return ref_; }
    const float* point() const { return point_; }

private:
    const dtNavMeshQuery& query_;
    const float* center_;
    float best_ = FLT_MAX;
    dtPolyRef ref_ = 0;
    float point_[3] = {0, 0, 0};
};

}  // namespace

// Works from the outside in: header, counts, section offsets, then the content of each section.
// Each stage reads only what the earlier ones have shown to lie inside the data, so the order must
// stay. On failure `error` holds the reason.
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
        // Ruling out negative counts here matters because they are turned into unsigned sizes
        // below, where -1 would become huge.
        if (n < 0 || n > kCap) {
            error = "a tile's counts are out of range";
            return false;
        }
    }
    // One detail mesh per polygon lets the loop below use the same index for both.
    if (h.offMeshConCount != 0 || h.detailMeshCount != h.polyCount || h.layer != 0) {
        error = "a tile holds parts this engine never bakes";
        return false;
    }
    // What queries compute with: a finite box, the factor that maps it onto the search tree's
    // 16-bit coordinates, and the agent's sizes.
    if (!finite3(h.bmin) || !finite3(h.bmax) || !(h.bmin[0] <= h.bmax[0]) ||
        !(h.bmin[1] <= h.bmax[1]) || !(h.bmin[2] <= h.bmax[2]) ||
        !(h.bvQuantFactor > 0 && std::isfinite(h.bvQuantFactor)) ||
        !((h.bmax[0] - h.bmin[0]) * h.bvQuantFactor <= 65535.0f) ||
        !((h.bmax[2] - h.bmin[2]) * h.bvQuantFactor <= 65535.0f) ||
        !(h.walkableClimb >= 0 && std::isfinite(h.walkableClimb)) ||
        !(h.walkableHeight >= 0 && std::isfinite(h.walkableHeight)) ||
        !(h.walkableRadius >= 0 && std::isfinite(h.walkableRadius))) {
        // The comparisons are written as !(a <= b) rather than a > b so that a NaN, which fails
        // every ordering, is refused too.
        error = "a tile's bounds or sizes are not finite numbers a bake makes";
        return false;
    }
    const std::size_t verts = headerSize;
    // The sections follow each other in the order Detour lays them out, so each offset is the
    // previous one plus its padded size.
    const std::size_t polys = verts + align4(sizeof(float) * 3 * std::size_t(h.vertCount));
    const std::size_t links = polys + align4(sizeof(dtPoly) * std::size_t(h.polyCount));
    const std::size_t details = links + align4(sizeof(dtLink) * std::size_t(h.maxLinkCount));
    const std::size_t detailVerts =
        details + align4(sizeof(dtPolyDetail) * std::size_t(h.detailMeshCount));
    const std::size_t detailTris =
        detailVerts + align4(sizeof(float) * 3 * std::size_t(h.detailVertCount));
    const std::size_t bvNodes = detailTris + align4(4 * std::size_t(h.detailTriCount));
    const std::size_t end = bvNodes + align4(sizeof(dtBVNode) * std::size_t(h.bvNodeCount));
    // An exact match is required: once it holds, every section computed above lies within `data`.
    if (end != size) {
        error = "a tile's length does not match its header";
        return false;
    }
    for (std::size_t at = verts; at < polys; at += sizeof(float)) {
        if (!std::isfinite(readAt<float>(data, at))) {
            error = "a tile has a corner that is not a finite point";
            return false;
        }
    }
    for (std::size_t at = detailVerts; at < detailTris; at += sizeof(float)) {
        if (!std::isfinite(readAt<float>(data, at))) {
            error = "a tile has a corner that is not a finite point";
            return false;
        }
    }
    for (int i = 0; i < h.polyCount; ++i) {
        const auto p = readAt<dtPoly>(data, polys + sizeof(dtPoly) * std::size_t(i));
        // dtPoly has room for DT_VERTS_PER_POLYGON corners, so a larger count would read past its
        // arrays below.
        if (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON ||
            p.getType() != DT_POLYTYPE_GROUND) {
            error = "a tile has a malformed polygon";
            return false;
        }
        for (int j = 0; j < p.vertCount; ++j) {
            const unsigned short nei = p.neis[j];
            // The neighbour may equal polyCount because it is stored as index plus one, whereas a
            // vertex index must stay below its count.
            if (p.verts[j] >= h.vertCount ||
                ((nei & DT_EXT_LINK) == 0 && nei != 0 && nei > h.polyCount)) {
                error = "a tile's polygon points outside the tile";
                return false;
            }
        }
        const auto d = readAt<dtPolyDetail>(data, details + sizeof(dtPolyDetail) * std::size_t(i));
        // Added as size_t so that a large base plus its count cannot wrap round and slip under the
        // limit.
        if (std::size_t(d.vertBase) + d.vertCount > std::size_t(h.detailVertCount) ||
            std::size_t(d.triBase) + d.triCount > std::size_t(h.detailTriCount)) {
            error = "a tile's detail mesh points outside the tile";
            return false;
        }
        // Detour finds the nearest point of a polygon on the boundary edges of its triangles,
        // and reads through a null pointer when there is none: a bake marks every outline.
        bool boundary = false;
        for (int t = 0; t < d.triCount; ++t) {
            // Four bytes per triangle: three corner indices, then the flags of its edges.
            const std::uint8_t* tri = data + detailTris + 4 * (std::size_t(d.triBase) + t);
            for (int k = 0; k < 3; ++k) {
                // Low indices mean the polygon's own corners and the following ones its detail
                // vertices: with 4 corners and 2 extra vertices, 0 to 5 are valid.
                if (tri[k] >= p.vertCount + d.vertCount) {
                    error = "a tile's detail triangle points outside its polygon";
                    return false;
                }
                boundary =
                    boundary || (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
            }
        }
        if (!boundary) {
            error = "a tile's polygon has no triangles along its outline";
            return false;
        }
    }
    // Only now, as this follows vertex and neighbour indices of any polygon without checking them
    // again.
    if (!soundPolygons(data, h, verts, polys, error)) {
        return false;
    }
    // In a tree of 8 nodes, node 3 with index -5 jumps to 8, one past the last, which simply ends
    // the walk; -6 would be refused.
    for (int i = 0; i < h.bvNodeCount; ++i) {
        const auto n = readAt<dtBVNode>(data, bvNodes + sizeof(dtBVNode) * std::size_t(i));
        // A negative index is a jump past a subtree; worked out wide, as it may be INT_MIN.
        if ((n.i >= 0 && n.i >= h.polyCount) ||
            (n.i < 0 && static_cast<long long>(i) - n.i > h.bvNodeCount)) {
            error = "a tile's search tree points outside the tile";
            return false;
        }
    }
    return true;
}

// Every tile must have passed validTile first, since the headers are read here without looking at
// their sizes.
bool NavMesh::validGrid(const NavMeshTiles& t, std::string& error) {
    // A bake's tiles are a few metres to a few kilometres across.
    if (!finite3(t.origin) || !(t.tileWidth >= 0.01f && t.tileWidth <= 1e5f) ||
        !(t.tileHeight >= 0.01f && t.tileHeight <= 1e5f)) {
        error = "its grid is not one a bake makes (origin or tile size)";
        return false;
    }
    if (t.tiles.empty() || static_cast<long long>(t.tiles.size()) > kMaxGridTiles) {
        error = "it holds " + std::to_string(t.tiles.size()) + " tiles; a bake makes 1 to " +
                std::to_string(kMaxGridTiles);
        return false;
    }
    int maxPolys = 0;
    long long polygons = 0, vertices = 0;
    int columns = 0, rows = 0;
    for (const auto& tile : t.tiles) {
        const auto h = readAt<dtMeshHeader>(tile.data(), 0);
        // This limit also keeps the `+ 1` below from overflowing.
        if (h.x < 0 || h.y < 0 || h.x >= kMaxGridTiles || h.y >= kMaxGridTiles) {
            error = "a tile lies outside the grid";
            return false;
        }
        columns = std::max(columns, h.x + 1);
        rows = std::max(rows, h.y + 1);
        // A tile's box is its grid place and a border a little wider than an agent: never many
        // tiles beyond it.
        const float margin = 16 * std::max(t.tileWidth, t.tileHeight);
        // For a 10 by 10 tile at column 3 with origin 0, x0 is 30 and the margin 160, so its box
        // must stay between -130 and 200 in x.
        const float x0 = t.origin[0] + float(h.x) * t.tileWidth;
        const float z0 = t.origin[2] + float(h.y) * t.tileHeight;
        if (h.bmin[0] < x0 - margin || h.bmax[0] > x0 + t.tileWidth + margin ||
            h.bmin[2] < z0 - margin || h.bmax[2] > z0 + t.tileHeight + margin) {
            error = "a tile lies away from its place on the grid";
            return false;
        }
        maxPolys = std::max(maxPolys, h.polyCount);
        polygons += h.polyCount;
        vertices += h.vertCount;
    }
    // A few tiles can still span a huge grid: two at opposite corners of 1000 x 1000 places cover
    // a million. The product is worked out in 64 bits.
    if (static_cast<long long>(columns) * rows > kMaxGridTiles) {
        error = "its tiles span a grid of " + std::to_string(columns) + " x " +
                std::to_string(rows) + " places; a bake makes at most " +
                std::to_string(kMaxGridTiles);
        return false;
    }
    // Detour's 32-bit polygon references: tile and polygon bits leave ten for the salt.
    if (!powerOfTwo(t.maxTiles) || !powerOfTwo(t.maxPolys) ||
        t.maxTiles < static_cast<int>(t.tiles.size()) || t.maxPolys < maxPolys ||
        bitsOf(t.maxTiles) + bitsOf(t.maxPolys) > 22) {
        // 1024 tiles (10 bits) with 4096 polygons each (12 bits) just fit in the 22 bits; doubling
        // either would not.
        error = "its table sizes do not fit its tiles";
        return false;
    }
    if (polygons != t.polygons || vertices != t.vertices) {
        error = "its polygon and vertex counts do not match its tiles";
        return false;
    }
    return true;
}

// Returns a mesh ready for queries, or null with the reason in `error`. All tiles are checked
// before any is handed to Detour. The grid gets only a basic check here, not validGrid's.
std::shared_ptr<NavMesh> NavMesh::build(const NavMeshTiles& tiles, std::string& error) {
    for (const auto& t : tiles.tiles) {
        if (!validTile(t.data(), t.size(), error)) {
            return nullptr;
        }
    }
    // Owned from the start, so each early return below also frees whatever Detour objects exist by
    // then.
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
        // Detour frees this copy itself under DT_TILE_FREE_DATA, so it has to come from dtAlloc.
        // The caller's tiles are left untouched.
        auto* data = static_cast<unsigned char*>(dtAlloc(int(t.size()), DT_ALLOC_PERM));
        if (data == nullptr) {
            error = "out of memory for a navigation tile";
            return nullptr;
        }
        std::memcpy(data, t.data(), t.size());
        if (dtStatusFailed(
                mesh->mesh_->addTile(data, int(t.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
            // A refused tile has not been taken over by the mesh, so it is still ours to free.
            dtFree(data);
            error = "Detour refused a navigation tile";
            return nullptr;
        }
        const auto h = readAt<dtMeshHeader>(t.data(), 0);
        const glm::vec3 lo(h.bmin[0], h.bmin[1], h.bmin[2]), hi(h.bmax[0], h.bmax[1], h.bmax[2]);
        // The first tile sets the bounds instead of widening the defaults; this depends on tiles_
        // being raised only at the end of the loop.
        mesh->boundsMin_ = mesh->tiles_ == 0 ? lo : glm::min(mesh->boundsMin_, lo);
        mesh->boundsMax_ = mesh->tiles_ == 0 ? hi : glm::max(mesh->boundsMax_, hi);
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
    // The query holds a pointer to the mesh, so it goes first.
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
}

// Finds the polygon nearest to `p` among those the search box meets, and the closest point on it.
// On failure `ref` is 0 and `point` is left as it was.
bool NavMesh::nearest(const glm::vec3& p, const glm::vec3& halfExtents, PolyRef& ref,
                      glm::vec3& point) const {
    ref = 0;
    // A NaN or negative half extent is refused; an infinite one passes and is cut to the mesh's
    // bounds below.
    if (tiles_ == 0 || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
        !(halfExtents.x >= 0 && halfExtents.y >= 0 && halfExtents.z >= 0)) {
        return false;
    }
    // Detour visits every grid place the search box covers, tiles or not: a box as large as a
    // float allows would take hours. The polygons all lie in the mesh's bounds, so the box is
    // cut to them (a little wider, for rounding) and the nearest one is still measured from p.
    const glm::vec3 pad(0.01f);
    // With p.x at 0, a half extent of 1000 and a mesh from 10 to 20, the box becomes 9.99 to
    // 20.01: centre 15, half 5.01.
    const glm::vec3 lo = glm::max(p - halfExtents, boundsMin_ - pad);
    const glm::vec3 hi = glm::min(p + halfExtents, boundsMax_ + pad);
    // An empty overlap means the box misses the mesh altogether.
    if (!(lo.x <= hi.x && lo.y <= hi.y && lo.z <= hi.z)) {
        return false;
    }
    const glm::vec3 center = (lo + hi) * 0.5f;
    const glm::vec3 half = (hi - lo) * 0.5f;
    NearestPolygon nearest(*query_, &p.x);
    if (dtStatusFailed(query_->queryPolygons(&center.x, &half.x, filter_.get(), &nearest)) ||
        nearest.ref() == 0) {
        return false;
    }
    ref = nearest.ref();
    point = glm::vec3(nearest.point()[0], nearest.point()[1], nearest.point()[2]);
    return true;
}

std::optional<glm::vec3> NavMesh::samplePosition(const glm::vec3& p, float maxDistance) const {
    if (!(maxDistance >= 0)) {
        return std::nullopt;
    }
    PolyRef ref = 0;
    glm::vec3 point;
    // The box reaches further at its corners than maxDistance: for 1, a point off by 0.9 in both x
    // and z lies about 1.27 away and is refused here.
    if (!nearest(p, glm::vec3(maxDistance), ref, point) || glm::distance(point, p) > maxDistance) {
        return std::nullopt;
    }
    return point;
}

bool NavMesh::findPolygons(PolyRef start, const glm::vec3& from, PolyRef end, const glm::vec3& to,
                           std::vector<PolyRef>& out, bool& partial) const {
    // Sized to the limit so Detour can write straight into it, then cut to the count it reports.
    out.resize(kMaxPathPolys);
    int count = 0;
    dtStatus s = query_->findPath(start, end, &from.x, &to.x, filter_.get(), out.data(), &count,
                                  kMaxPathPolys);
    out.resize(std::size_t(std::max(count, 0)));
    if (dtStatusFailed(s) || count == 0) {
        out.clear();
        return false;
    }
    // Detour flags a goal it could not reach; comparing the last polygon also catches any other
    // list that ends short of `end`.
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
    // Starts at zero, so a call that yields no corners leaves `out` empty, which findPath reports
    // as no path.
    int n = 0;
    query_->findStraightPath(&from.x, &to.x, polygons, count, points.data(), nullptr, nullptr, &n,
                             kMaxPathPolys);
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        out.emplace_back(points[std::size_t(i * 3)], points[std::size_t(i * 3 + 1)],
                         points[std::size_t(i * 3 + 2)]);
    }
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls it into
// corners. If an end finds no polygon or the search fails, the path comes back as constructed.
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
    // The corners run from the snapped start, not from `from` itself, so the first one may differ
    // from the caller's point.
    straighten(start, goal, polys.data(), int(polys.size()), path.corners);
    path.status = path.corners.empty() ? NavPathStatus::None
                  : partial            ? NavPathStatus::Partial
                                       : NavPathStatus::Complete;
    return path;
}

// Only the start is snapped to the mesh; `to` is used as given and may lie off it. If no polygon
// is near `from`, the hit comes back with `started` not set.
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
        // The ray could not be walked, so it stays at its start.
        hit.point = start;
        return hit;
    }
    // Detour gives the share of the way to the wall, or a huge value if the end was reached. From
    // x 0 to 10, t = 0.25 stops at 2.5.
    hit.blocked = t <= 1.0f;
    glm::vec3 target = hit.blocked ? start + (to - start) * t : to;
    // The walk runs in the ground plane; give the stopping point the surface's height there.
    float y = target.y;
    // The height comes from the last polygon the ray visited; if that lookup fails, the y worked
    // out above is kept.
    if (count > 0 && dtStatusSucceed(query_->getPolyHeight(polys[count - 1], &target.x, &y))) {
        target.y = y;
    }
    hit.point = target;
    hit.normal = hit.blocked ? glm::vec3(normal[0], normal[1], normal[2]) : glm::vec3(0);
    // Measured after the height is corrected, so it includes the rise or fall between the two
    // points.
    hit.distance = glm::distance(start, target);
    return hit;
}

}  // namespace platform
