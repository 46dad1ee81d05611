#pragma once

// Internal to platform/physics: the convex sweep shared by the sphere-cast query and the
// character's moves.

#include <btBulletDynamicsCommon.h>

#include "platform/physics/QueryFilter.h"

namespace platform {

/// The first collider the filter takes that a shape swept along `direction` (a unit vector)
/// runs into. A surface it starts in or moves away from is no hit: a hit's normal must meet the
/// direction with normal·direction below -minApproach (above 0, a surface it moves along is
/// passed over too).
struct ClosestSweep final : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btVector3 direction;
    float minApproach = 0;
    ColliderEntry* entry = nullptr;
    btVector3 normal{0, 1, 0};
    btVector3 point{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.passes(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = filter.accept(r.m_hitCollisionObject, child);
        if (e == nullptr) {
            return m_closestHitFraction;
        }
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        if (n.dot(direction) >= -minApproach) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        entry = e;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

}  // namespace platform
