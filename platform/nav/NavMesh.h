#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/NavMeshTiles.h"
#include "platform/nav/NavQueryResults.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace platform {

/// A live Detour navigation mesh with its own query object, built from baked tiles. Made on the
/// loading thread, then used from the main thread only.
class NavMesh {
public:
    using PolyRef = std::uint32_t;

    /// Checks every tile before Detour sees it; nullptr with `error` set when one is malformed.
    static std::shared_ptr<NavMesh> build(const NavMeshTiles& tiles, std::string& error);
    /// Whether a tile blob is laid out as Detour expects (header, sizes and indices in range).
    static bool validTile(const std::uint8_t* data, std::size_t size, std::string& error);
    /// Whether sound tiles sit on a grid a bake makes: a finite origin, tiles of a sensible
    /// size, at most as many grid places as a bake holds, each tile in its own place, and the
    /// counts Detour sizes its tables by. For tiles from outside (the cache), so that no query
    /// walks an endless grid; `tiles` must have passed validTile.
    static bool validGrid(const NavMeshTiles& tiles, std::string& error);
    /// Grid places a bake may cut a scene into.
    static constexpr long long kMaxGridTiles = 16384;

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    int polygonCount() const { return polygons_; }
    int vertexCount() const { return vertices_; }
    int tileCount() const { return tiles_; }

    /// The nearest point on the mesh inside a box of `halfExtents` around `p`.
    bool nearest(const glm::vec3& p, const glm::vec3& halfExtents, PolyRef& ref,
                 glm::vec3& point) const;
    /// The nearest point on the mesh no further than `maxDistance` from `p`.
    std::optional<glm::vec3> samplePosition(const glm::vec3& p, float maxDistance) const;
    /// The corners of the shortest path; each end is first moved onto the mesh within
    /// `halfExtents`.
    NavPath findPath(const glm::vec3& from, const glm::vec3& to,
                     const glm::vec3& halfExtents) const;
    /// The polygons from `start` (at `from`) to `end` (at `to`); false when there is none.
    /// `partial` is set when the path stops short of `end`.
    bool findPolygons(PolyRef start, const glm::vec3& from, PolyRef end, const glm::vec3& to,
                      std::vector<PolyRef>& out, bool& partial) const;
    /// Corner points along `polygons` from `from` to `to`.
    void straighten(const glm::vec3& from, const glm::vec3& to, const PolyRef* polygons, int count,
                    std::vector<glm::vec3>& out) const;
    NavRaycastHit raycast(const glm::vec3& from, const glm::vec3& to,
                          const glm::vec3& halfExtents) const;

    dtNavMesh& detour() const { return *mesh_; }
    dtNavMeshQuery& query() const { return *query_; }
    const dtQueryFilter& filter() const { return *filter_; }

private:
    NavMesh() = default;

    /// The box every tile lies in: queries never look outside it, so a search box of any
    /// size walks no more of Detour's grid than the mesh covers.
    glm::vec3 boundsMin_{0};
    glm::vec3 boundsMax_{0};
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
    int polygons_ = 0;
    int vertices_ = 0;
    int tiles_ = 0;
};

}  // namespace platform
