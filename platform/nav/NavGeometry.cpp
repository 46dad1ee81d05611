/*
 * Gathers solid shapes as two lists, world-aligned boxes and indexed triangles, and widens one
 * shared pair of bounds as it goes. A sphere becomes a capsule of zero length; a capsule or turned
 * box becomes a local vertex and index list for addMesh, which places it, corrects its winding and
 * shifts its indices past the vertices already held. Nothing is merged or sorted, so the order of
 * calls decides the content of the arrays.
 */
#include "platform/nav/NavGeometry.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

namespace platform {
namespace {

constexpr int kRoundSegments = 12;  // around a sphere or capsule: enough for an obstacle
constexpr int kRoundRings = 6;      // from pole to pole

// Whether `v` runs along one world axis only (within rounding).
bool alongOneAxis(const glm::vec3& v) {
    // The limit scales with the longest part: (0, 2, 0.00001) allows 0.00002, so x and z count as
    // small and it passes, while (1, 1, 0) has one small part and fails. A zero vector has no
    // direction and fails too.
    glm::vec3 a = glm::abs(v);
    float big = std::max({a.x, a.y, a.z});
    if (big <= 0) {
        return false;
    }
    int small = int(a.x <= big * 1e-5f) + int(a.y <= big * 1e-5f) + int(a.z <= big * 1e-5f);
    return small == 2;
}

}  // namespace

// The first point replaces the zero defaults; otherwise the bounds would stretch to the world
// origin even for a scene far from it.
void NavGeometry::grow(const glm::vec3& p) {
    if (!hasBounds_) {
        boundsMin = boundsMax = p;
        hasBounds_ = true;
        return;
    }
    boundsMin = glm::min(boundsMin, p);
    boundsMax = glm::max(boundsMax, p);
}

int NavGeometry::addVertex(const glm::vec3& p) {
    vertices.push_back(p.x);
    vertices.push_back(p.y);
    vertices.push_back(p.z);
    grow(p);
    return int(vertices.size() / 3) - 1;
}

void NavGeometry::addBox(const glm::vec3& min, const glm::vec3& max) {
    // Sorting each component lets a caller pass any two opposite corners.
    boxes.push_back({glm::min(min, max), glm::max(min, max)});
    grow(boxes.back().min);
    grow(boxes.back().max);
}

void NavGeometry::addBox(const glm::mat4& m, const glm::vec3& h) {
    glm::vec3 ax = glm::vec3(m[0]) * h.x;
    glm::vec3 ay = glm::vec3(m[1]) * h.y;
    glm::vec3 az = glm::vec3(m[2]) * h.z;
    glm::vec3 c = glm::vec3(m[3]);
    // Quarter turns pass as well. Half extents (1, 2, 3) turned 90 degrees about y give axes along
    // z, y and x, and their absolute sum (3, 2, 1) is the new half size. A zero half extent fails
    // the test and goes on as triangles.
    if (alongOneAxis(ax) && alongOneAxis(ay) && alongOneAxis(az)) {
        glm::vec3 e = glm::abs(ax) + glm::abs(ay) + glm::abs(az);
        addBox(c - e, c + e);
        return;
    }
    static const std::vector<glm::vec3> corners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1},
                                                   {-1, 1, -1},  {-1, -1, 1}, {1, -1, 1},
                                                   {1, 1, 1},    {-1, 1, 1}};
    // Outward winding, cross(b - a, c - a) along the face normal.
    static const std::vector<std::uint32_t> faces = {
        0, 3, 2, 0, 2, 1,  // -z
        4, 5, 6, 4, 6, 7,  // +z
        0, 4, 7, 0, 7, 3,  // -x
        1, 2, 6, 1, 6, 5,  // +x
        0, 1, 5, 0, 5, 4,  // -y
        3, 7, 6, 3, 6, 2,  // +y
    };
    // The corners sit at -1 and 1, so the half extents are applied as a scale before the
    // transform.
    glm::mat4 scaled = m * glm::mat4(glm::vec4(h.x, 0, 0, 0), glm::vec4(0, h.y, 0, 0),
                                     glm::vec4(0, 0, h.z, 0), glm::vec4(0, 0, 0, 1));
    addMesh(corners, faces, scaled);
}

void NavGeometry::addMesh(const std::vector<glm::vec3>& positions,
                          const std::vector<std::uint32_t>& indices, const glm::mat4& m) {
    const bool mirrored = glm::determinant(glm::mat3(m)) < 0;
    // Taken before the vertices go in, because the incoming indices count from this mesh's first
    // vertex: with 8 vertices already held, index 3 becomes 11.
    const int base = int(vertices.size() / 3);
    vertices.reserve(vertices.size() + positions.size() * 3);
    for (const glm::vec3& p : positions) {
        addVertex(glm::vec3(m * glm::vec4(p, 1)));
    }
    const std::size_t count = positions.size();
    // One or two indices left over at the end form no triangle and are dropped.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= count || b >= count || c >= count) {
            continue;  // a broken index list loses that triangle, not the mesh
        }
        if (mirrored) {
            std::swap(b, c);
        }
        triangles.push_back(base + int(a));
        triangles.push_back(base + int(b));
        triangles.push_back(base + int(c));
    }
}

void NavGeometry::addSphere(const glm::vec3& center, float radius) {
    addCapsule(center, center, radius);
}

void NavGeometry::addCapsule(const glm::vec3& a, const glm::vec3& b, float radius) {
    // Rings of a sphere split at its equator: the lower half around `a`, the upper around `b`.
    glm::vec3 axis = b - a;
    float length = glm::length(axis);
    glm::vec3 up = length > 1e-6f ? axis / length : glm::vec3(0, 1, 0);
    // The helper axis must not be nearly parallel to `up`, or the cross product would shrink
    // towards zero and could not be normalised.
    glm::vec3 side = std::abs(up.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    glm::vec3 u = glm::normalize(glm::cross(side, up));
    glm::vec3 v = glm::cross(up, u);
    std::vector<glm::vec3> points;
    std::vector<std::uint32_t> indices;
    const int rings = kRoundRings + 1;  // the equator is doubled: one ring per half
    for (int r = 0; r <= rings; ++r) {
        // Rows 0 to 3 take rings 0 to 3 around `a`, and rows 4 to 7 take rings 3 to 6 around `b`.
        // The band between rows 3 and 4 is the straight wall, which has no height for a sphere.
        int ring = r <= kRoundRings / 2 ? r : r - 1;
        float polar = glm::pi<float>() * float(ring) / float(kRoundRings);
        float y = -std::cos(polar);
        float ringRadius = std::sin(polar);
        glm::vec3 origin = r <= kRoundRings / 2 ? a : b;
        for (int s = 0; s < kRoundSegments; ++s) {
            float t = glm::two_pi<float>() * float(s) / float(kRoundSegments);
            glm::vec3 dir =
                u * (std::cos(t) * ringRadius) + v * (std::sin(t) * ringRadius) + up * y;
            points.push_back(origin + dir * radius);
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < kRoundSegments; ++s) {
            std::uint32_t i0 = std::uint32_t(r * kRoundSegments + s);
            // The modulo joins the last segment of a row back to its first.
            std::uint32_t i1 = std::uint32_t(r * kRoundSegments + (s + 1) % kRoundSegments);
            std::uint32_t j0 = i0 + kRoundSegments;
            std::uint32_t j1 = i1 + kRoundSegments;
            indices.insert(indices.end(), {i0, i1, j1, i0, j1, j0});
        }
    }
    addMesh(points, indices, glm::mat4(1));
}

}  // namespace platform
