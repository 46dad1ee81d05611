#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class btBvhTriangleMeshShape;
class btTriangleIndexVertexArray;

namespace platform {

/// The triangles of a mesh, ready for Bullet: a bounding-volume tree over the CPU-side mesh
/// data that the renderer loads as well (a primitive or a glTF model), shared by every mesh
/// collider that names it (each scales it on its own).
class MeshShape {
public:
    ~MeshShape();
    MeshShape(const MeshShape&) = delete;
    MeshShape& operator=(const MeshShape&) = delete;

    btBvhTriangleMeshShape& shape() const { return *shape_; }
    std::size_t triangleCount() const { return indices_.size() / 3; }

    /// Builds the shape of `name` ("box", "model:street.glb"); nullptr with `error` set when
    /// the mesh cannot be read or holds no triangles.
    static std::shared_ptr<const MeshShape> build(const std::filesystem::path& contentDir,
                                                  std::string_view name, std::string& error);

private:
    MeshShape() = default;

    std::vector<float> vertices_;
    std::vector<std::int32_t> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> mesh_;
    std::unique_ptr<btBvhTriangleMeshShape> shape_;
};

/// Mesh shapes by name, built on first use and kept for the life of the physics module (a city
/// block's tree is worth keeping across scenes). Failures are remembered and not retried.
class MeshShapeCache {
public:
    explicit MeshShapeCache(std::filesystem::path contentDir)
        : contentDir_(std::move(contentDir)) {}

    std::shared_ptr<const MeshShape> get(const std::string& name, std::string& error);

private:
    std::filesystem::path contentDir_;
    std::map<std::string, std::shared_ptr<const MeshShape>> shapes_;
    std::map<std::string, std::string> failures_;
};

}  // namespace platform
