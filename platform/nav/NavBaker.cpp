#include "platform/nav/NavBaker.h"

#include <DetourAlloc.h>
#include <DetourAssert.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <RecastAssert.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "platform/core/Log.h"

namespace platform {
namespace {

// A scene of more cells than this is refused rather than left to run for minutes (a 2 km ground
// at the default 0.3 m cells is 44 million and bakes in about 3 s on two threads).
constexpr long long kMaxCells = 64ll * 1024 * 1024;
// Tiles overlap by their borders, so small tiles for a large agent bake many cells more than the
// scene holds: the cells of every tile with its border stay within this.
constexpr long long kMaxBakedCells = kMaxCells * 3 / 2;
// Each tile costs its own pass of Recast and its own block of the mesh.
constexpr long long kMaxTiles = 16384;
// The detail mesh samples a polygon's bounding square on a grid; one polygon never holds more
// than this many samples across (Recast keeps them all, four ints each, and walks them all for
// every height it adds).
constexpr int kMaxDetailSamplesAcross = 64;
// Recast joins the triangles of one outline into polygons by trying every pair, again after
// each join: a cost that grows with the cube of the corners, 0.1 s at 400, 4 s at 1200 and
// minutes at a few thousand (a ground whose border is split at every cell, edgeMaxLength being
// one cell).
constexpr int kMaxOutlineCorners = 512;
// One tile of more cells a side than this would overflow a tile's 16-bit vertex indices on a
// busy scene, so a scene that asks for one tile but is larger is cut into tiles of kAutoTile;
// so is one baked with layer regions, whose partition slows to seconds on one large tile.
constexpr int kMaxSoloCells = 2048;
constexpr int kAutoTile = 128;
constexpr int kMaxThreads = 2;
constexpr unsigned short kWalkFlag = 1;

// Keeps the first error Recast reports.
class BakeContext : public rcContext {
public:
    BakeContext() : rcContext(true) {}
    std::string error;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && error.empty()) {
            error.assign(msg, std::size_t(std::max(0, len)));
        }
    }
};

struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContoursFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

struct Grid {
    float bmin[3];
    float bmax[3];
    int width = 0;   // cells along x
    int height = 0;  // cells along z
    int tileSize = 0;
    int tilesX = 1;
    int tilesZ = 1;
    int border = 0;
};

// A count of cells from a size in metres (divided in floats, as ever, so that a bake keeps its
// polygons), kept within what an int holds: an area of a billion square metres drops every
// region rather than wrapping round to keep them all.
int cellCount(float cells) {
    return cells < float(1 << 30) ? int(std::max(cells, 0.0f)) : 1 << 30;
}

// The detail mesh's sample spacing for this tile's polygons: as asked, or wider where the
// largest polygon would hold more than kMaxDetailSamplesAcross samples across.
float detailSpacing(const rcPolyMesh& pmesh, float asked) {
    int widest = 0;
    for (int i = 0; i < pmesh.npolys; ++i) {
        const unsigned short* p = &pmesh.polys[std::size_t(i) * std::size_t(pmesh.nvp) * 2];
        int x0 = 0xffff, x1 = 0, z0 = 0xffff, z1 = 0;
        for (int j = 0; j < pmesh.nvp && p[j] != RC_MESH_NULL_IDX; ++j) {
            const unsigned short* v = &pmesh.verts[std::size_t(p[j]) * 3];
            x0 = std::min(x0, int(v[0]));
            x1 = std::max(x1, int(v[0]));
            z0 = std::min(z0, int(v[2]));
            z1 = std::max(z1, int(v[2]));
        }
        widest = std::max({widest, x1 - x0, z1 - z0});
    }
    return std::max(asked, float(widest) * pmesh.cs / float(kMaxDetailSamplesAcross));
}

struct TileResult {
    std::vector<std::uint8_t> data;
    int polygons = 0;
    int vertices = 0;
    std::string error;
};

class TileBaker {
public:
    TileBaker(const NavGeometry& g, const NavBakeSettings& s, const Grid& grid)
        : geometry_(g), settings_(s), grid_(grid) {
        base_.cs = s.cellSize;
        base_.ch = s.cellHeight;
        base_.walkableSlopeAngle = s.agentMaxSlope;
        base_.walkableHeight = int(std::ceil(s.agentHeight / s.cellHeight));
        base_.walkableClimb = int(std::floor(s.agentMaxClimb / s.cellHeight));
        base_.walkableRadius = int(std::ceil(s.agentRadius / s.cellSize));
        base_.maxEdgeLen = cellCount(s.edgeMaxLength / s.cellSize);
        base_.maxSimplificationError = s.edgeMaxError / s.cellSize;
        base_.minRegionArea = cellCount(s.minRegionArea / (s.cellSize * s.cellSize));
        base_.mergeRegionArea = cellCount(s.mergeRegionArea / (s.cellSize * s.cellSize));
        base_.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
        // 0: no detail mesh at all (Recast's own detail pass never ends on 0).
        base_.detailSampleDist =
            s.detailSampleDistance < 0.9f * s.cellSize ? 0 : s.detailSampleDistance;
        base_.detailSampleMaxError = s.detailSampleMaxError;
        base_.tileSize = grid.tileSize;
        base_.borderSize = grid.border;
        classify();
        binTriangles();
    }

    void bake(int tx, int tz, TileResult& out) const;

private:
    void classify();
    void binTriangles();
    void fillBoxes(BakeContext& ctx, rcHeightfield& hf, const float* tmin, const float* tmax,
                   int climb) const;

    const NavGeometry& geometry_;
    const NavBakeSettings& settings_;
    const Grid& grid_;
    rcConfig base_{};
    std::vector<unsigned char> areas_;
    std::vector<std::vector<int>> tileTriangles_;  // per tile: triangle numbers
};

void TileBaker::classify() {
    const auto& t = geometry_.triangles;
    const int nt = int(t.size() / 3);
    areas_.assign(std::size_t(nt), RC_NULL_AREA);
    if (nt == 0) {
        return;
    }
    rcContext quiet(false);
    rcMarkWalkableTriangles(&quiet, settings_.agentMaxSlope, geometry_.vertices.data(),
                            int(geometry_.vertices.size() / 3), t.data(), nt, areas_.data());
}

void TileBaker::binTriangles() {
    const int tiles = grid_.tilesX * grid_.tilesZ;
    tileTriangles_.assign(std::size_t(tiles), {});
    const auto& v = geometry_.vertices;
    const auto& t = geometry_.triangles;
    const int nt = int(t.size() / 3);
    if (tiles == 1) {
        auto& all = tileTriangles_[0];
        all.resize(std::size_t(nt));
        for (int i = 0; i < nt; ++i) {
            all[std::size_t(i)] = i;
        }
        return;
    }
    const float tileWorld = float(grid_.tileSize) * settings_.cellSize;
    const float pad = float(grid_.border) * settings_.cellSize;
    for (int i = 0; i < nt; ++i) {
        float minX = v[std::size_t(t[std::size_t(i * 3)] * 3)], maxX = minX;
        float minZ = v[std::size_t(t[std::size_t(i * 3)] * 3 + 2)], maxZ = minZ;
        for (int k = 1; k < 3; ++k) {
            std::size_t vi = std::size_t(t[std::size_t(i * 3 + k)] * 3);
            minX = std::min(minX, v[vi]);
            maxX = std::max(maxX, v[vi]);
            minZ = std::min(minZ, v[vi + 2]);
            maxZ = std::max(maxZ, v[vi + 2]);
        }
        // Every tile whose bordered bounds the triangle's footprint touches.
        int x0 = int(std::floor((minX - pad - grid_.bmin[0]) / tileWorld));
        int x1 = int(std::floor((maxX + pad - grid_.bmin[0]) / tileWorld));
        int z0 = int(std::floor((minZ - pad - grid_.bmin[2]) / tileWorld));
        int z1 = int(std::floor((maxZ + pad - grid_.bmin[2]) / tileWorld));
        x0 = std::max(x0, 0);
        z0 = std::max(z0, 0);
        x1 = std::min(x1, grid_.tilesX - 1);
        z1 = std::min(z1, grid_.tilesZ - 1);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                tileTriangles_[std::size_t(z * grid_.tilesX + x)].push_back(i);
            }
        }
    }
}

void TileBaker::fillBoxes(BakeContext& ctx, rcHeightfield& hf, const float* tmin, const float* tmax,
                          int climb) const {
    // A solid box that lines up with the grid covers whole columns: one span per cell from its
    // floor to its top, the top walkable (it is level). The same cells the rasteriser would mark
    // for its faces, at a small part of the cost on a large ground.
    const float ics = 1.0f / hf.cs;
    const float ich = 1.0f / hf.ch;
    const float spanRange = hf.bmax[1] - hf.bmin[1];
    for (const NavGeometry::Box& b : geometry_.boxes) {
        if (b.max.x <= tmin[0] || b.min.x >= tmax[0] || b.max.z <= tmin[2] || b.min.z >= tmax[2]) {
            continue;
        }
        int x0 = std::max(0, int(std::floor((b.min.x - hf.bmin[0]) * ics)));
        int x1 = std::min(hf.width - 1, int(std::ceil((b.max.x - hf.bmin[0]) * ics)) - 1);
        int z0 = std::max(0, int(std::floor((b.min.z - hf.bmin[2]) * ics)));
        int z1 = std::min(hf.height - 1, int(std::ceil((b.max.z - hf.bmin[2]) * ics)) - 1);
        float lo = std::clamp(b.min.y - hf.bmin[1], 0.0f, spanRange);
        float hi = std::clamp(b.max.y - hf.bmin[1], 0.0f, spanRange);
        int smin = std::clamp(int(std::floor(lo * ich)), 0, RC_SPAN_MAX_HEIGHT);
        int smax = std::clamp(int(std::ceil(hi * ich)), smin + 1, RC_SPAN_MAX_HEIGHT);
        for (int z = z0; z <= z1; ++z) {
            for (int x = x0; x <= x1; ++x) {
                rcAddSpan(&ctx, hf, x, z, (unsigned short)smin, (unsigned short)smax,
                          RC_WALKABLE_AREA, climb);
            }
        }
    }
}

void TileBaker::bake(int tx, int tz, TileResult& out) const {
    BakeContext ctx;
    rcConfig cfg = base_;
    const float cs = cfg.cs;
    const bool solo = grid_.tilesX * grid_.tilesZ == 1 && grid_.border == 0;
    float tmin[3], tmax[3];  // the tile's own bounds, without its border
    if (solo) {
        cfg.width = grid_.width;
        cfg.height = grid_.height;
        rcVcopy(tmin, grid_.bmin);
        rcVcopy(tmax, grid_.bmax);
        rcVcopy(cfg.bmin, grid_.bmin);
        rcVcopy(cfg.bmax, grid_.bmax);
    } else {
        const float tw = float(grid_.tileSize) * cs;
        tmin[0] = grid_.bmin[0] + float(tx) * tw;
        tmin[1] = grid_.bmin[1];
        tmin[2] = grid_.bmin[2] + float(tz) * tw;
        tmax[0] = tmin[0] + tw;
        tmax[1] = grid_.bmax[1];
        tmax[2] = tmin[2] + tw;
        cfg.width = grid_.tileSize + 2 * grid_.border;
        cfg.height = grid_.tileSize + 2 * grid_.border;
        rcVcopy(cfg.bmin, tmin);
        rcVcopy(cfg.bmax, tmax);
        const float pad = float(grid_.border) * cs;
        cfg.bmin[0] -= pad;
        cfg.bmin[2] -= pad;
        cfg.bmax[0] += pad;
        cfg.bmax[2] += pad;
    }
    auto fail = [&](const char* step) {
        out.error = std::string(step) + (ctx.error.empty() ? "" : ": " + ctx.error);
    };

    std::unique_ptr<rcHeightfield, HeightfieldFree> hf(rcAllocHeightfield());
    if (!hf || !rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs,
                                    cfg.ch)) {
        return fail("out of memory for the height field");
    }
    fillBoxes(ctx, *hf, cfg.bmin, cfg.bmax, cfg.walkableClimb);
    const auto& mine = tileTriangles_[std::size_t(solo ? 0 : tz * grid_.tilesX + tx)];
    if (!mine.empty()) {
        std::vector<int> tris;
        std::vector<unsigned char> areas;
        tris.reserve(mine.size() * 3);
        areas.reserve(mine.size());
        for (int i : mine) {
            const int* t = &geometry_.triangles[std::size_t(i * 3)];
            tris.insert(tris.end(), t, t + 3);
            areas.push_back(areas_[std::size_t(i)]);
        }
        if (!rcRasterizeTriangles(&ctx, geometry_.vertices.data(),
                                  int(geometry_.vertices.size() / 3), tris.data(), areas.data(),
                                  int(areas.size()), *hf, cfg.walkableClimb)) {
            return fail("rasterising the triangles failed");
        }
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf)) {
        return fail("building the compact height field failed");
    }
    hf.reset();
    if (chf->spanCount == 0) {
        return;  // nothing here: an empty tile
    }
    if (cfg.walkableRadius > 0 && !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) {
        return fail("eroding the walkable area failed");
    }
    bool regions = false;
    switch (settings_.regions) {
        case NavRegionKind::Watershed:
            regions =
                rcBuildDistanceField(&ctx, *chf) &&
                rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
            break;
        case NavRegionKind::Monotone:
            regions = rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea,
                                             cfg.mergeRegionArea);
            break;
        case NavRegionKind::Layers:
            regions = rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea);
            break;
    }
    if (!regions) {
        return fail("building regions failed");
    }
    std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        return fail("building contours failed");
    }
    if (cset->nconts == 0) {
        return;
    }
    for (int i = 0; i < cset->nconts; ++i) {
        if (cset->conts[i].nverts > kMaxOutlineCorners) {
            char buf[256];
            std::snprintf(buf, sizeof(buf),
                          "a walkable outline of %d corners is more than the %d a bake can join "
                          "into polygons; raise edgeMaxLength (%g m, %d cell%s) or edgeMaxError",
                          cset->conts[i].nverts, kMaxOutlineCorners,
                          double(settings_.edgeMaxLength), cfg.maxEdgeLen,
                          cfg.maxEdgeLen == 1 ? "" : "s");
            out.error = buf;
            return;
        }
    }
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        return fail("building polygons failed");
    }
    if (pmesh->npolys == 0) {
        return;
    }
    if (pmesh->nverts >= 0xffff) {
        out.error = "a tile holds more than 65535 vertices; set a smaller tileSize";
        return;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh;
    if (cfg.detailSampleDist > 0) {
        dmesh.reset(rcAllocPolyMeshDetail());
        if (!dmesh ||
            !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, detailSpacing(*pmesh, cfg.detailSampleDist),
                                   cfg.detailSampleMaxError, *dmesh)) {
            return fail("building the detail mesh failed");
        }
    }
    chf.reset();
    cset.reset();
    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    if (dmesh) {
        params.detailMeshes = dmesh->meshes;
        params.detailVerts = dmesh->verts;
        params.detailVertsCount = dmesh->nverts;
        params.detailTris = dmesh->tris;
        params.detailTriCount = dmesh->ntris;
    }  // without one Detour makes each polygon's triangles from its corners
    params.walkableHeight = settings_.agentHeight;
    params.walkableRadius = settings_.agentRadius;
    params.walkableClimb = settings_.agentMaxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        out.error = "Detour refused the tile's polygons";
        return;
    }
    out.data.assign(data, data + size);
    dtFree(data);
    out.polygons = pmesh->npolys;
    out.vertices = pmesh->nverts;
}

std::string shown(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", double(v));
    return buf;
}

std::string count(double cells) {
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.0f", cells);
    return buf;
}

int bitsFor(int n) {
    int bits = 0;
    while ((1 << bits) < n) {
        ++bits;
    }
    return bits;
}

void reportFailedCheck(const char* expression, const char* file, int line) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, int>> seen;
    {
        std::lock_guard lock(mutex);
        if (!seen.emplace(file ? file : "", line).second) {
            return;
        }
    }
    Log::error(std::string("NAV: an internal check of Recast/Detour failed: ") +
               (expression ? expression : "?") + " (" + (file ? file : "?") + ":" +
               std::to_string(line) + "); going on");
}

}  // namespace

void NavBaker::softenLibraryChecks() {
    static std::once_flag once;
    std::call_once(once, [] {
        rcAssertFailSetCustom(&reportFailedCheck);
        dtAssertFailSetCustom(&reportFailedCheck);
    });
}

int NavBaker::threadBudget() {
    int cores = int(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        cores = CPU_COUNT(&set);
    }
    return std::clamp(cores, 1, kMaxThreads);
}

NavBaker::Outcome NavBaker::bake(const NavGeometry& geometry, const NavBakeSettings& settings,
                                 NavMeshTiles& out, std::string& error) {
    softenLibraryChecks();
    out = NavMeshTiles{};
    std::string why;
    if (!settings.validate(why)) {
        error = why;
        return Outcome::Failed;
    }
    if (geometry.empty()) {
        error = "there is no static geometry to bake";
        return Outcome::NothingWalkable;
    }
    Grid grid;
    grid.bmin[0] = geometry.boundsMin.x;
    grid.bmin[1] = geometry.boundsMin.y;
    grid.bmin[2] = geometry.boundsMin.z;
    grid.bmax[0] = geometry.boundsMax.x;
    grid.bmax[1] = geometry.boundsMax.y;
    grid.bmax[2] = geometry.boundsMax.z;
    for (float v : grid.bmin) {
        if (!std::isfinite(v)) {
            error = "the static geometry has no finite bounds";
            return Outcome::Failed;
        }
    }
    // Whole cells that hold all of the geometry (Recast's own rounding can drop half a cell),
    // counted before they become ints.
    const double cellsX =
        std::max(1.0, std::ceil(double(grid.bmax[0] - grid.bmin[0]) / settings.cellSize));
    const double cellsZ =
        std::max(1.0, std::ceil(double(grid.bmax[2] - grid.bmin[2]) / settings.cellSize));
    if (!(cellsX * cellsZ <= double(kMaxCells))) {
        error = "the static geometry spans " + count(cellsX) + " x " + count(cellsZ) +
                " cells of " + shown(settings.cellSize) +
                " m, more than a bake can hold; raise cellSize";
        return Outcome::Failed;
    }
    const double cellsY = double(grid.bmax[1] - grid.bmin[1]) / settings.cellHeight;
    if (!(cellsY <= double(NavBakeSettings::kMaxHeightCells))) {
        error = "the static geometry is " + shown(grid.bmax[1] - grid.bmin[1]) + " m tall, " +
                count(std::ceil(cellsY)) + " cells of " + shown(settings.cellHeight) +
                " m, more than the " + std::to_string(NavBakeSettings::kMaxHeightCells) +
                " a column holds; raise cellHeight";
        return Outcome::Failed;
    }
    grid.width = int(cellsX);
    grid.height = int(cellsZ);
    int tileSize = settings.tileSize;
    if (tileSize == 0 && (std::max(grid.width, grid.height) > kMaxSoloCells ||
                          settings.regions == NavRegionKind::Layers)) {
        tileSize = kAutoTile;
    }
    if (tileSize == 0) {
        grid.tileSize = std::max(grid.width, grid.height);
        grid.bmax[0] = grid.bmin[0] + float(grid.width) * settings.cellSize;
        grid.bmax[2] = grid.bmin[2] + float(grid.height) * settings.cellSize;
    } else {
        grid.tileSize = tileSize;
        grid.tilesX = (grid.width + tileSize - 1) / tileSize;
        grid.tilesZ = (grid.height + tileSize - 1) / tileSize;
        grid.border = int(std::ceil(settings.agentRadius / settings.cellSize)) + 3;
    }

    const long long tiles = (long long)grid.tilesX * grid.tilesZ;
    if (tiles > kMaxTiles) {
        error = "tiles of " + std::to_string(grid.tileSize) + " cells cut the scene into " +
                std::to_string(grid.tilesX) + " x " + std::to_string(grid.tilesZ) +
                " tiles, more than the " + std::to_string(kMaxTiles) +
                " a bake can hold; raise tileSize";
        return Outcome::Failed;
    }
    const long long side = grid.tileSize + 2ll * grid.border;
    if (tiles * side * side > kMaxBakedCells) {
        error = std::to_string(tiles) + " tiles of " + std::to_string(grid.tileSize) +
                " cells with borders of " + std::to_string(grid.border) +
                " cells (agentRadius) come to " + count(double(tiles * side * side)) +
                " cells to bake, more than a bake can hold; raise tileSize or cellSize";
        return Outcome::Failed;
    }

    TileBaker baker(geometry, settings, grid);
    const int tileCount = int(tiles);
    std::vector<TileResult> results(static_cast<std::size_t>(tileCount));
    std::atomic<int> next{0};
    // One failed tile fails the bake: no new tiles start. Tiles are handed out in order, so
    // every tile before a failed one has been baked and the first failure reported is the
    // same on every run.
    std::atomic<bool> failed{false};
    auto work = [&] {
        for (int i = next++; i < tileCount && !failed; i = next++) {
            TileResult& r = results[std::size_t(i)];
            try {
                baker.bake(i % grid.tilesX, i / grid.tilesX, r);
            } catch (const std::exception& e) {
                r.error = e.what();  // out of memory, mostly; a helper thread must not throw
            }
            if (!r.error.empty()) {
                failed = true;
            }
        }
    };
    const int threads = std::min(threadBudget(), tileCount);
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to spare: this one bakes the rest
        }
    }
    work();
    for (std::thread& t : helpers) {
        t.join();
    }

    int maxPolys = 0;
    for (TileResult& r : results) {
        if (!r.error.empty()) {
            error = "Recast: " + r.error;
            return Outcome::Failed;
        }
        if (r.data.empty()) {
            continue;
        }
        maxPolys = std::max(maxPolys, r.polygons);
        out.polygons += r.polygons;
        out.vertices += r.vertices;
        out.tiles.push_back(std::move(r.data));
    }
    if (out.tiles.empty()) {
        error = "the bake found nothing walkable";
        return Outcome::NothingWalkable;
    }
    out.origin[0] = grid.bmin[0];
    out.origin[1] = grid.bmin[1];
    out.origin[2] = grid.bmin[2];
    if (tileSize == 0) {
        out.tileWidth = float(grid.width) * settings.cellSize;
        out.tileHeight = float(grid.height) * settings.cellSize;
    } else {
        out.tileWidth = out.tileHeight = float(grid.tileSize) * settings.cellSize;
    }
    out.maxTiles = 1 << bitsFor(int(out.tiles.size()));
    out.maxPolys = 1 << bitsFor(maxPolys);
    // Detour's 32-bit polygon references leave at least ten bits for the salt.
    if (bitsFor(out.maxTiles) + bitsFor(out.maxPolys) > 22) {
        error = std::to_string(out.tiles.size()) + " tiles of up to " + std::to_string(maxPolys) +
                " polygons are more than a navigation mesh can address; raise tileSize";
        out = NavMeshTiles{};
        return Outcome::Failed;
    }
    return Outcome::Baked;
}

}  // namespace platform
