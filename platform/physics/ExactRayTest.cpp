/*
 * Runs a ray through Bullet's broadphase and decides per shape how to test what it meets. Walker
 * receives each candidate object, opens compounds into their children, and sends boxes to its own
 * slab test and other shapes to rayTestSingle. Hits of both kinds end in the caller's callback,
 * whose m_closestHitFraction is the shared limit that prunes later tests.
 */
#include "platform/physics/ExactRayTest.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Hands a compound child's hits on with the child's index, as Bullet's own compound test does.
struct ChildHits final : btCollisionWorld::RayResultCallback {
    // Starts from the caller's limit, filter and flags, so Bullet culls a child's hits just as it
    // would for the caller.
    ChildHits(btCollisionWorld::RayResultCallback& user, int child) : user_(user) {
        m_closestHitFraction = user.m_closestHitFraction;
        m_collisionFilterGroup = user.m_collisionFilterGroup;
        m_collisionFilterMask = user.m_collisionFilterMask;
        m_flags = user.m_flags;
        info_.m_shapePart = -1;
        info_.m_triangleIndex = child;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        r.m_localShapeInfo = &info_;
        const btScalar kept = user_.addSingleResult(r, normalInWorld);
        // The caller decides what a hit does to the limit. Copying it back keeps further hits on
        // this child culled by the same value.
        m_closestHitFraction = user_.m_closestHitFraction;
        return kept;
    }

private:
    btCollisionWorld::RayResultCallback& user_;
    btCollisionWorld::LocalShapeInfo info_;
};

// Walks the broadphase as btCollisionWorld::rayTest does and tests each object it meets.
class Walker final : public btBroadphaseRayCallback {
public:
    // Fills the base class fields that the broadphase reads for its own bounds tests. A ray from
    // the origin to (0, 0, -10) gets the z inverse -1, z sign 1 and m_lambda_max 10; the zero axes
    // get BT_LARGE_FLOAT instead of a division by zero.
    Walker(const btVector3& from, const btVector3& to,
           btCollisionWorld::RayResultCallback& callback)
        : from_(from), to_(to), callback_(callback) {
        fromTransform_.setIdentity();
        fromTransform_.setOrigin(from);
        toTransform_.setIdentity();
        toTransform_.setOrigin(to);
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] =
                dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0 ? 1 : 0;
        }
        m_lambda_max = dir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (callback_.m_closestHitFraction == btScalar(0)) {
            return false;  // nothing can come closer
        }
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!callback_.needsCollision(object->getBroadphaseHandle())) {
            return true;
        }
        const btCollisionShape* shape = object->getCollisionShape();
        const btTransform& world = object->getWorldTransform();
        // Compounds are opened here rather than by Bullet, so that box children also reach the
        // slab test.
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                test(object, compound->getChildShape(i), world * compound->getChildTransform(i), i);
            }
        } else {
            // A child index of -1 marks a shape that is not part of a compound.
            test(object, shape, world, -1);
        }
        return true;
    }

private:
    void test(btCollisionObject* object, const btCollisionShape* shape, const btTransform& place,
              int child) {
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            box(object, static_cast<const btBoxShape&>(*shape), place, child);
        } else if (child < 0) {
            btCollisionWorld::rayTestSingle(fromTransform_, toTransform_, object, shape, place,
                                            callback_);
        } else {
            ChildHits hits(callback_, child);
            btCollisionWorld::rayTestSingle(fromTransform_, toTransform_, object, shape, place,
                                            hits);
        }
    }

    // The slab test: where the ray enters the box, as a fraction of from→to.
    void box(const btCollisionObject* object, const btBoxShape& shape, const btTransform& place,
             int child) {
        // Bullet keeps a box's margin apart from its implicit half extents, so the full size needs
        // both.
        const btVector3 half = shape.getHalfExtentsWithMargin();
        const btTransform toLocal = place.inverse();
        const btVector3 a = toLocal * from_;
        // The direction is left at full length, so slab distances are already fractions of the
        // ray. For a half size of 1 and a ray from x = -5 to 5, a is -5 and d is 10: it enters at
        // 0.4 and leaves at 0.6.
        const btVector3 d = toLocal * to_ - a;
        btScalar enter = -BT_LARGE_FLOAT;
        btScalar leave = BT_LARGE_FLOAT;
        int axis = -1;
        for (int i = 0; i < 3; ++i) {
            if (d[i] == btScalar(0)) {
                if (a[i] < -half[i] || a[i] > half[i]) {
                    return;  // alongside the box, never into it
                }
                continue;
            }
            btScalar t0 = (-half[i] - a[i]) / d[i];
            btScalar t1 = (half[i] - a[i]) / d[i];
            if (t0 > t1) {
                std::swap(t0, t1);
            }
            // The slab entered last is where the ray truly meets the box, and its axis gives the
            // face normal.
            if (t0 > enter) {
                enter = t0;
                axis = i;
            }
            leave = std::min(leave, t1);
        }
        if (axis < 0 || enter > leave || enter < 0 || enter >= callback_.m_closestHitFraction) {
            return;  // missed, behind the ray, from inside, or beyond what is already hit
        }
        btVector3 normal(0, 0, 0);
        // The face that was hit looks against the ray: moving along +x gives a normal of -x.
        normal[axis] = d[axis] > 0 ? btScalar(-1) : btScalar(1);
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = -1;
        info.m_triangleIndex = child;
        btCollisionWorld::LocalRayResult r(object, child >= 0 ? &info : nullptr,
                                           place.getBasis() * normal, enter);
        // The normal was rotated by the box's basis above, so it is passed as already in world
        // space.
        callback_.addSingleResult(r, true);
    }

    btVector3 from_;
    btVector3 to_;
    btTransform fromTransform_;
    btTransform toTransform_;
    btCollisionWorld::RayResultCallback& callback_;
};

}  // namespace

// The broadphase searches its stored bounds, so an object moved without a bounds update can be
// missed.
void ExactRayTest::run(btCollisionWorld& world, const btVector3& from, const btVector3& to,
                       btCollisionWorld::RayResultCallback& callback) {
    Walker walker(from, to, callback);
    world.getBroadphase()->rayTest(from, to, walker);
}

}  // namespace platform
