/*
 * Fills in what a mesh builder may leave out: the bounding box and, for a mesh with indices, at
 * least one part to draw.
 */
#include "platform/render/MeshData.h"

namespace platform {

void MeshData::computeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0);
        return;
    }
    // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
    boundsMin = boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

void MeshData::ensurePart() {
    if (parts.empty() && !indices.empty()) {
        parts.push_back(Part{0, static_cast<std::uint32_t>(indices.size()), glm::vec4(1), -1, -1});
    }
}

}  // namespace platform
