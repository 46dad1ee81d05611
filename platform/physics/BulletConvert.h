#pragma once

// Internal to platform/physics: conversions between glm and Bullet, and the way from a Bullet
// object (and a compound child index) back to the collider it stands for.

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/physics/PhysicsEntries.h"

namespace platform {

inline btVector3 toBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline btTransform toBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(toBt(q), toBt(p));
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

inline const ObjectTag* tagOf(const btCollisionObject* object) {
    return object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
}

/// The collider a hit on `object` stands for; `child` is the compound child index Bullet
/// reports (ignored for objects that are not compound bodies).
inline ColliderEntry* colliderOf(const ObjectTag* tag, int child) {
    if (tag == nullptr) {
        return nullptr;
    }
    if (tag->kind != ObjectTag::Kind::Body) {
        return tag->collider;
    }
    const BodyEntry& body = *tag->body;
    if (body.solids.empty()) {
        return nullptr;
    }
    if (body.usesCompound) {
        return child >= 0 && static_cast<std::size_t>(child) < body.solids.size()
                   ? body.solids[static_cast<std::size_t>(child)]
                   : nullptr;
    }
    return body.solids.front();
}

}  // namespace platform
