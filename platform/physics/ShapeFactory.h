#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/physics/PhysicsEntries.h"

class btCollisionShape;

namespace platform {

class Collider;
class MeshShapeCache;

/// Makes the Bullet shape of a collider, sized by its fields and its node's world scale, and
/// refuses the ones that cannot be simulated (a size that is not a positive finite number, a
/// mesh collider with no mesh). The shape sits at its own origin: the collider's `center` is
/// part of where the module puts it.
class ShapeFactory {
public:
    explicit ShapeFactory(MeshShapeCache& meshes) : meshes_(meshes) {}

    static ShapeKind kindOf(const Collider& collider);
    /// Whether `key` still describes `collider` seen at `scale` (cheap: run every step).
    static bool matches(const ShapeKey& key, ShapeKind kind, const Collider& collider,
                        const glm::vec3& scale);
    /// Writes what `collider` at `scale` is into `key`.
    static void describe(ShapeKey& key, ShapeKind kind, const Collider& collider,
                         const glm::vec3& scale);

    /// The shape, or nullptr with `error` saying what is wrong. A mesh collider's shared
    /// triangle tree goes to `mesh`.
    std::unique_ptr<btCollisionShape> build(ShapeKind kind, const Collider& collider,
                                            const glm::vec3& scale,
                                            std::shared_ptr<const MeshShape>& mesh,
                                            std::string& error);

    /// The largest size accepted, in metres: beyond it a shape is a typo.
    static constexpr float kMaxSize = 100000.0f;

private:
    MeshShapeCache& meshes_;
};

}  // namespace platform
