#pragma once

#include <memory>

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

class btBroadphaseInterface;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btDiscreteDynamicsWorld;
class btSequentialImpulseConstraintSolver;

namespace platform {

/// The Bullet objects of one scene's simulation: collision configuration, dispatcher,
/// broad phase, solver and the dynamics world, made fresh for every scene so that a scene plays
/// the same whatever ran before it. Its pair filter lets through only the pairs that can
/// matter: the layer matrix must allow them, and one side must be a dynamic body or a trigger
/// volume must meet something that moves.
class BulletWorld {
public:
    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    btDiscreteDynamicsWorld& world() { return *world_; }
    btCollisionDispatcher& dispatcher() { return *dispatcher_; }

private:
    struct PairFilter final : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    PairFilter filter_;
};

}  // namespace platform
