#include "platform/physics/BulletWorld.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/physics/PhysicsEntries.h"

namespace platform {
namespace {

// Children of one compound body may sit on different layers: the broad phase sees the body's
// layers together, and this drops the child pairs the layer matrix rules out.
bool childShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ea = static_cast<const ColliderEntry*>(a->getUserPointer());
    auto* eb = static_cast<const ColliderEntry*>(b->getUserPointer());
    if (ea == nullptr || eb == nullptr) {
        return true;
    }
    return ((ea->collidesWith >> eb->layer) & 1u) != 0;
}

// Pairs are looked for once a step, tree against tree, rather than each time a moving object
// leaves its bounds: hundreds of bullets leave theirs every step, and one query each against
// both trees costs about a fifth of the step.
// Bullet's own pools hold 4096 contact manifolds and as many collision algorithms, some 4 MB
// made and touched afresh with every scene. A level keeps well under a tenth of that in contact
// at once, and past its pool Bullet allocates each one on its own, the same contacts either way.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

std::unique_ptr<btBroadphaseInterface> makeBroadphase() {
    auto broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->m_deferedcollide = true;
    return broadphase;
}

}  // namespace

bool BulletWorld::PairFilter::needBroadphaseCollision(btBroadphaseProxy* a,
                                                      btBroadphaseProxy* b) const {
    if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
        (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) {
        return false;
    }
    auto* ta = static_cast<const ObjectTag*>(
        static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
    auto* tb = static_cast<const ObjectTag*>(
        static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
    if (ta == nullptr || tb == nullptr) {
        return true;  // an object another package put in the world: the layers decide
    }
    if (ta->owner == tb->owner) {
        return false;
    }
    if (ta->mobility == Mobility::Dynamic || tb->mobility == Mobility::Dynamic) {
        return true;
    }
    // Nothing here responds to a contact; only trigger volumes want to hear of one, and two
    // static things never meet.
    if (ta->trigger || tb->trigger) {
        return ta->mobility != Mobility::Static || tb->mobility != Mobility::Static;
    }
    return false;
}

BulletWorld::BulletWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>(poolSizes())),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(makeBroadphase()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())) {
    gCompoundChildShapePairCallback = &childShapesCollide;
    gCompoundCompoundChildShapePairCallback = &childShapesCollide;
    world_->getPairCache()->setOverlapFilterCallback(&filter_);
    // Static objects only move when the module moves them, and it updates their bounds then.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(btVector3(0, -9.81f, 0));
}

BulletWorld::~BulletWorld() {
    // Whatever another package left in the world is its own to free; only the world goes.
    world_.reset();
    solver_.reset();
    broadphase_.reset();
    dispatcher_.reset();
    config_.reset();
}

}  // namespace platform
