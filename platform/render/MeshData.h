#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Bitmap.h"

namespace platform {

/// Geometry on the CPU side, ready to upload: one vertex and one index list, cut into parts that
/// each carry their own colour and picture (a model's materials). Triangles wind so that
/// cross(b - a, c - a) points out of the surface; texture coordinates have v = 0 at the top row
/// of a picture. Built on any thread; the renderer uploads it on first use.
struct MeshData {
    struct Vertex {
        glm::vec3 position{0};
        glm::vec3 normal{0, 1, 0};
        glm::vec2 uv{0};
    };
    struct Part {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        /// Multiplies the renderer's own colour.
        glm::vec4 color{1};
        /// Index into `images`, or -1: the part uses the renderer's main texture (or none).
        int image = -1;
    };

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Part> parts;
    std::vector<Bitmap> images;
    glm::vec3 boundsMin{0};
    glm::vec3 boundsMax{0};

    /// Recomputes the bounds from the vertices.
    void computeBounds();
    /// One part spanning every index, when a builder made none.
    void ensurePart();
    glm::vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
    float boundsRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
};

}  // namespace platform
