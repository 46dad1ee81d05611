/*
 * Builds static triangle shapes for Bullet from primitives or glTF models and caches them by name.
 * build copies positions and valid triangles into its own arrays, then lays a Bullet mesh view and
 * a bounding tree over them. The cache shares each finished shape and also remembers failures.
 */
#include "platform/physics/MeshShape.h"

#include <btBulletCollisionCommon.h>

#include <cmath>

#include "platform/render/GltfLoader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

namespace platform {

// The shape points to the mesh view, which points to the arrays, so they are torn down in that
// order; the arrays go last as members.
MeshShape::~MeshShape() {
    shape_.reset();
    mesh_.reset();
}

std::shared_ptr<const MeshShape> MeshShape::build(const std::filesystem::path& contentDir,
                                                  std::string_view name, std::string& error) {
    MeshData data;
    if (auto primitive = Primitives::byName(name)) {
        data = std::move(*primitive);
    } else {
        std::string why;
        // Drops the six characters of "model:", so "model:street.glb" becomes "street.glb".
        std::string_view file = name.size() > 6 ? name.substr(6) : std::string_view{};
        if (!MeshRenderer::validMesh(name, &why)) {
            error = why;
            return nullptr;
        }
        // Joining an absolute path with `/` would discard contentDir, so a leading slash is
        // refused.
        if (file.front() == '/' || file.find('\\') != std::string_view::npos) {
            error = "mesh \"" + std::string(name) + "\" must name a file inside content/models";
            return nullptr;
        }
        if (!GltfLoader::load(contentDir / "models" / std::string(file), data, error)) {
            return nullptr;
        }
    }
    std::shared_ptr<MeshShape> out(new MeshShape());
    out->vertices_.reserve(data.vertices.size() * 3);
    for (const MeshData::Vertex& v : data.vertices) {
        out->vertices_.insert(out->vertices_.end(), {v.position.x, v.position.y, v.position.z});
    }
    const std::size_t vertexCount = data.vertices.size();
    // Leftover indices that do not fill a triangle are ignored: 8 indices give two triangles.
    for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
        std::uint32_t a = data.indices[i], b = data.indices[i + 1], c = data.indices[i + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) {
            error = "mesh \"" + std::string(name) + "\" has a triangle with a vertex index " +
                    "past its " + std::to_string(vertexCount) + " vertices";
            return nullptr;
        }
        // Degenerate triangles add nothing but trouble to the tree.
        glm::vec3 pa = data.vertices[a].position, pb = data.vertices[b].position,
                  pc = data.vertices[c].position;
        glm::vec3 n = glm::cross(pb - pa, pc - pa);
        // The squared length of the cross product is 0 when two corners coincide. The negated
        // comparison also drops NaN, and isfinite drops overflow.
        if (!(glm::dot(n, n) > 1e-14f) || !std::isfinite(glm::dot(n, n))) {
            continue;
        }
        out->indices_.insert(out->indices_.end(),
                             {static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                              static_cast<std::int32_t>(c)});
    }
    if (out->indices_.empty()) {
        error = "mesh \"" + std::string(name) + "\" has no triangles";
        return nullptr;
    }
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(out->indices_.size() / 3);
    // Bullet keeps these pointers and copies nothing, so both vectors must stay unchanged for as
    // long as the shape lives.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(out->indices_.data());
    part.m_triangleIndexStride = 3 * sizeof(std::int32_t);
    part.m_numVertices = static_cast<int>(vertexCount);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(out->vertices_.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    out->mesh_ = std::make_unique<btTriangleIndexVertexArray>();
    out->mesh_->addIndexedMesh(part, PHY_INTEGER);
    // The flags ask for quantized bounds and for the tree to be built right away.
    out->shape_ = std::make_unique<btBvhTriangleMeshShape>(out->mesh_.get(), true, true);
    return out;
}

// A name that failed once returns the same error again without another load; get itself does not
// retry it.
std::shared_ptr<const MeshShape> MeshShapeCache::get(const std::string& name, std::string& error) {
    if (auto it = shapes_.find(name); it != shapes_.end()) {
        return it->second;
    }
    if (auto it = failures_.find(name); it != failures_.end()) {
        error = it->second;
        return nullptr;
    }
    auto shape = MeshShape::build(contentDir_, name, error);
    if (!shape) {
        failures_.emplace(name, error);
        return nullptr;
    }
    return shapes_.emplace(name, std::move(shape)).first->second;
}

}  // namespace platform
