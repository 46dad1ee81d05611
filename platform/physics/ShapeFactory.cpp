/*
 * Turns a collider's fields and its node's world scale into a Bullet shape, and records in a key
 * what a shape was made from. kindOf picks the ShapeKind that steers the unchecked casts in the
 * other functions, so a kind must stay paired with the collider it came from. describe and matches
 * read the same fields, which lets a key written by the one be compared later by the other. build
 * returns the shape, or nullptr with an error text; the factory's only state is its reference to
 * the mesh cache.
 */
#include "platform/physics/ShapeFactory.h"

#include <btBulletCollisionCommon.h>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/MeshShape.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"

namespace platform {
namespace {

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

std::string vec(const glm::vec3& v) {
    return "[" + number(v.x) + ", " + number(v.y) + ", " + number(v.z) + "]";
}

// Refuses zero, negative, infinite and NaN values; exactly kMaxSize still passes.
bool sizeOk(float v) {
    return std::isfinite(v) && v > 0 && v <= ShapeFactory::kMaxSize;
}

// Packs the size fields of a kind into one vector so that a key needs a single comparison, with
// unused places at 0: a capsule of radius 0.5 and height 2 gives {0.5, 2, 0}. A mesh has no size
// fields and is told apart by name.
glm::vec3 dimsOf(ShapeKind kind, const Collider& c) {
    switch (kind) {
        case ShapeKind::Box:
            return static_cast<const BoxCollider&>(c).size;
        case ShapeKind::Sphere:
            return {static_cast<const SphereCollider&>(c).radius, 0, 0};
        case ShapeKind::Capsule: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            return {k.radius, k.height, 0};
        }
        case ShapeKind::Character: {
            const auto& k = static_cast<const CharacterController&>(c);
            return {k.radius, k.height, 0};
        }
        case ShapeKind::Mesh:
            return {0, 0, 0};
    }
    return {0, 0, 0};
}

// Kinds other than the capsule give a constant 1 (Y), so the axis cannot make their keys differ.
int axisOf(ShapeKind kind, const Collider& c) {
    return kind == ShapeKind::Capsule
               ? static_cast<int>(static_cast<const CapsuleCollider&>(c).direction)
               : 1;
}

// Keeps the collision margin inside small shapes: Bullet's default of 4 cm would swallow a
// bullet-sized box.
void fitMargin(btConvexInternalShape& shape, float smallestHalfSize) {
    // The 4 cm cap applies from a half-size of 0.2 m up; a half-size of 0.01 m gets a margin of 2
    // mm.
    shape.setMargin(std::min(0.04f, 0.2f * smallestHalfSize));
}

}  // namespace

ShapeKind ShapeFactory::kindOf(const Collider& c) {
    if (dynamic_cast<const CharacterController*>(&c) != nullptr) {
        return ShapeKind::Character;
    }
    if (dynamic_cast<const SphereCollider*>(&c) != nullptr) {
        return ShapeKind::Sphere;
    }
    if (dynamic_cast<const CapsuleCollider*>(&c) != nullptr) {
        return ShapeKind::Capsule;
    }
    if (dynamic_cast<const MeshCollider*>(&c) != nullptr) {
        return ShapeKind::Mesh;
    }
    // Box is what remains, not something tested for: a new collider class needs its own test
    // above, or it would be cast to BoxCollider.
    return ShapeKind::Box;
}

bool ShapeFactory::matches(const ShapeKey& key, ShapeKind kind, const Collider& c,
                           const glm::vec3& scale) {
    // Compared exactly, without tolerance. The trigger flag, center and layer do not shape what
    // build makes, yet a change in one of them makes the key stale too.
    if (!key.valid || key.trigger != c.isTrigger || key.center != c.center || key.scale != scale ||
        key.layer != c.layer.str()) {
        return false;
    }
    if (kind == ShapeKind::Mesh) {
        return key.mesh == static_cast<const MeshCollider&>(c).mesh;
    }
    return key.dims == dimsOf(kind, c) && key.axis == axisOf(kind, c);
}

void ShapeFactory::describe(ShapeKey& key, ShapeKind kind, const Collider& c,
                            const glm::vec3& scale) {
    key.valid = true;
    key.trigger = c.isTrigger;
    key.center = c.center;
    key.scale = scale;
    key.layer = c.layer.str();
    key.dims = dimsOf(kind, c);
    key.axis = axisOf(kind, c);
    if (kind == ShapeKind::Mesh) {
        key.mesh = static_cast<const MeshCollider&>(c).mesh;
    } else {
        // Cleared so that a key reused for another kind keeps no old mesh name.
        key.mesh.clear();
    }
}

std::unique_ptr<btCollisionShape> ShapeFactory::build(ShapeKind kind, const Collider& c,
                                                      const glm::vec3& scale,
                                                      std::shared_ptr<const MeshShape>& mesh,
                                                      std::string& error) {
    // A mirrored node has negative scale; the solid shapes need only its magnitude.
    const glm::vec3 s = glm::abs(scale);
    // The character capsule ignores its node's scale, so no scale can make it fail here.
    if (kind != ShapeKind::Character && !(sizeOk(s.x) && sizeOk(s.y) && sizeOk(s.z))) {
        error = "its node's scale " + vec(scale) + " leaves the collider no size";
        return nullptr;
    }
    // The center is not built into the shape, only checked here so that a bad one is reported like
    // any other bad field.
    if (!std::isfinite(c.center.x) || !std::isfinite(c.center.y) || !std::isfinite(c.center.z)) {
        error = "center " + vec(c.center) + " is not a finite point";
        return nullptr;
    }
    switch (kind) {
        case ShapeKind::Box: {
            const glm::vec3 size = static_cast<const BoxCollider&>(c).size;
            // Bullet takes half extents: size [2, 1, 4] at scale [1, 2, 0.5] gives [1, 1, 1].
            glm::vec3 half = size * s * 0.5f;
            if (!(sizeOk(size.x) && sizeOk(size.y) && sizeOk(size.z)) ||
                !(sizeOk(half.x) && sizeOk(half.y) && sizeOk(half.z))) {
                error = "BoxCollider size " + vec(size) + " must be three positive numbers";
                return nullptr;
            }
            auto box = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
            fitMargin(*box, std::min({half.x, half.y, half.z}));
            return box;
        }
        case ShapeKind::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius;
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale [1, 3, 2]
            // becomes 1.5.
            float scaled = r * std::max({s.x, s.y, s.z});
            if (!sizeOk(r) || !sizeOk(scaled)) {
                error = "SphereCollider radius " + number(r) + " must be a positive number";
                return nullptr;
            }
            return std::make_unique<btSphereShape>(scaled);
        }
        case ShapeKind::Capsule:
        case ShapeKind::Character: {
            float r = 0, h = 0;
            int axis = 1;
            if (kind == ShapeKind::Capsule) {
                const auto& k = static_cast<const CapsuleCollider&>(c);
                axis = static_cast<int>(k.direction);
                // Must come before s[axis] below, which would read outside the vector for any
                // other value.
                if (axis < 0 || axis > 2) {
                    error = "CapsuleCollider direction must be X, Y or Z";
                    return nullptr;
                }
                // The radius grows with the larger of the two axes across the capsule, the height
                // with its own axis. Along Y, radius 0.5 and height 2 at scale [1, 2, 3] become
                // 1.5 and 4, which leaves a straight part of 1.
                float across = axis == 0   ? std::max(s.y, s.z)
                               : axis == 1 ? std::max(s.x, s.z)
                                           : std::max(s.x, s.y);
                r = k.radius * across;
                h = k.height * s[axis];
                // The unscaled fields are tested first so that the message can quote the numbers
                // as they were written.
                if (!sizeOk(k.radius) || !sizeOk(k.height)) {
                    error = "CapsuleCollider radius " + number(k.radius) + " and height " +
                            number(k.height) + " must be positive numbers";
                    return nullptr;
                }
            } else {
                const auto& k = static_cast<const CharacterController&>(c);
                r = k.radius;
                h = k.height;
                if (!sizeOk(r) || !sizeOk(h)) {
                    error = "CharacterController radius " + number(r) + " and height " + number(h) +
                            " must be positive numbers";
                    return nullptr;
                }
            }
            // Good fields can still leave the range once scaled: a height of 60000 at scale 2 is
            // 120000.
            if (!sizeOk(r) || !sizeOk(h)) {
                error = "the capsule's scaled radius and height must be positive numbers";
                return nullptr;
            }
            // A capsule no longer than it is wide is a sphere.
            float straight = std::max(0.0f, h - 2 * r);
            if (straight <= 0) {
                // The radius wins over the height: radius 1 with height 1 gives a sphere 2 m tall.
                return std::make_unique<btSphereShape>(r);
            }
            // Bullet's capsule height is the straight part between the caps, not the full height:
            // radius 0.5 and height 2 pass 1.
            if (axis == 0) {
                return std::make_unique<btCapsuleShapeX>(r, straight);
            }
            if (axis == 2) {
                return std::make_unique<btCapsuleShapeZ>(r, straight);
            }
            return std::make_unique<btCapsuleShape>(r, straight);
        }
        case ShapeKind::Mesh: {
            std::string name = static_cast<const MeshCollider&>(c).mesh;
            // A collider that names no mesh borrows the one its MeshRenderer draws; if that name
            // is empty too, the error below is given.
            if (name.empty()) {
                if (auto* renderer = c.object().getComponent<MeshRenderer>()) {
                    name = renderer->mesh;
                }
            }
            if (name.empty()) {
                error = "MeshCollider names no mesh and its object has no MeshRenderer";
                return nullptr;
            }
            std::string why;
            mesh = meshes_.get(name, why);
            if (!mesh) {
                error = "MeshCollider cannot use mesh \"" + name + "\": " + why;
                return nullptr;
            }
            // The scaled shape points at the shared triangle tree without owning it, so the caller
            // must keep `mesh` alive as long as the shape. The signed scale is passed rather than
            // s, so a mirrored node mirrors its triangles.
            return std::make_unique<btScaledBvhTriangleMeshShape>(
                const_cast<btBvhTriangleMeshShape*>(&mesh->shape()),
                btVector3(scale.x, scale.y, scale.z));
        }
    }
    // Reached only by a kind with no case above, as each case returns.
    error = "unknown collider kind";
    return nullptr;
}

}  // namespace platform
