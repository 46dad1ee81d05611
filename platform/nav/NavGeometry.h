#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

/// What a navigation bake stands on, in world space: solid boxes that line up with the world
/// axes (filled cell by cell, far cheaper than their triangles over a large ground) and
/// triangles for everything else. Shapes are kept in the order they were added, so the same
/// scene always gives the same input and the same cache key.
struct NavGeometry {
    struct Box {
        glm::vec3 min;
        glm::vec3 max;
    };

    std::vector<Box> boxes;
    /// x, y, z of each vertex.
    std::vector<float> vertices;
    /// Three vertex indices a triangle, wound so that cross(b - a, c - a) points out.
    std::vector<int> triangles;
    glm::vec3 boundsMin{0};
    glm::vec3 boundsMax{0};

    bool empty() const { return boxes.empty() && triangles.empty(); }
    std::size_t triangleCount() const { return triangles.size() / 3; }

    /// A solid box between two corners.
    void addBox(const glm::vec3& min, const glm::vec3& max);
    /// A box of `halfExtents` around the origin of `transform`'s space: an axis-aligned box when
    /// the transform keeps it one, its twelve triangles otherwise.
    void addBox(const glm::mat4& transform, const glm::vec3& halfExtents);
    /// Indexed triangles placed by `transform` (winding kept outward under a mirroring
    /// transform).
    void addMesh(const std::vector<glm::vec3>& positions, const std::vector<std::uint32_t>& indices,
                 const glm::mat4& transform);
    void addSphere(const glm::vec3& center, float radius);
    /// A capsule whose cap centres are `a` and `b`.
    void addCapsule(const glm::vec3& a, const glm::vec3& b, float radius);

private:
    void grow(const glm::vec3& p);
    int addVertex(const glm::vec3& p);
    bool hasBounds_ = false;
};

}  // namespace platform
