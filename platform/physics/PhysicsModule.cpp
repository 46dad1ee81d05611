/*
 * Keeps a Bullet world in step with the scene's colliders, rigid bodies and characters. Components
 * join as pending entries; a build first finds the owner of each dirty collider, then rebuilds the
 * dirty bodies. A fixed step hands changed fields, moves and forces to Bullet, steps it once and
 * copies poses and velocities back to the nodes. Drawing may put blended poses on nodes, which
 * have to be replaced by the stepped ones before simulation code reads them. Queries and teleports
 * build pending work first, so they see what joined since the last step.
 */
#include "platform/physics/PhysicsModule.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CharacterMotor.h"
#include "platform/physics/ClosestSweep.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/ExactRayTest.h"
#include "platform/physics/MeshShape.h"
#include "platform/physics/QueryFilter.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeFactory.h"

namespace platform {
namespace {

// A body has to stay below both speeds, in metres and radians per second, for a while before
// Bullet lets it sleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

// NaN counts as equal to NaN, so a mass left at NaN does not look changed at each step, which
// would rebuild the body and log the fault again and again.
bool sameFloat(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string shown(const glm::vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%g, %g, %g]", static_cast<double>(v.x),
                  static_cast<double>(v.y), static_cast<double>(v.z));
    return buf;
}

// Bullet scales the velocity by (1 - damping)^dt each step; the drag of our bodies is meant as
// v' = v / (1 + drag · dt) per step, which is what designers tune by.
float dampingFor(float drag) {
    // Written as a negation so that a NaN drag also ends up as no damping.
    if (!(drag > 0)) {
        return 0;
    }
    // Solves (1 - damping)^dt = 1 / (1 + drag * dt) for the damping. If the step were 0.02 s, a
    // drag of 1 would give 1/1.02 = 0.980 per step and a damping of 1 - 0.980^50, about 0.63;
    // Bullet's power of dt then brings back the 0.980.
    const float perStep = 1.0f / (1.0f + drag * PhysicsModule::kFixedStep);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / PhysicsModule::kFixedStep), 0.0f, 1.0f);
}

// A frozen axis gives 0 and a free one 1, so multiplying a velocity by the result removes the
// motion along frozen axes.
glm::vec3 freeFactor(bool x, bool y, bool z) {
    return {x ? 0.0f : 1.0f, y ? 0.0f : 1.0f, z ? 0.0f : 1.0f};
}

// Takes a world pose. For a root node that is the local pose as well and can be written directly;
// under a parent it goes through the node's world setters.
void writeNode(Node& node, const glm::vec3& position, const glm::quat& rotation) {
    if (node.parent() == nullptr) {
        node.setLocalPosition(position);
        node.setLocalRotation(rotation);
    } else {
        node.setPosition(position);
        node.setRotation(rotation);
    }
}

// Bullet sets the broadphase handle when an object is added and clears it on removal, so this
// tells whether a removal is still due.
bool inWorld(const btCollisionObject* o) {
    return o != nullptr && o->getBroadphaseHandle() != nullptr;
}

// The root counts as being under itself, so a teleported object's own body and collider are
// included.
bool isUnder(const SceneObject& object, const SceneObject& root) {
    for (const SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (o == &root) {
            return true;
        }
    }
    return false;
}

// The volume of the bounding box, not of the shape: a sphere of radius 1 weighs 2 * 2 * 2 = 8
// here. It serves as a weight for the centre of mass, and the floor of 1e-9 keeps the sum of
// weights above zero for the division.
float shapeVolume(const btCollisionShape& shape) {
    btVector3 lo, hi;
    shape.getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 d = hi - lo;
    return std::max(1e-9f, d.x() * d.y() * d.z());
}

// A hit on a part of a body names the body's object, which may sit higher up than the collider's
// own; the collider is still given separately. A zero-length normal becomes straight up, so
// callers do not divide by zero.
void fillHit(RaycastHit& hit, const ColliderEntry& e, const glm::vec3& point,
             const glm::vec3& normal, float distance) {
    hit.point = point;
    float len = glm::length(normal);
    hit.normal = len > 0 ? normal / len : glm::vec3(0, 1, 0);
    hit.distance = distance;
    hit.collider = e.ref;
    if (e.body != nullptr && e.body->rigidbody != nullptr) {
        hit.rigidbody = e.body->ref;
        hit.object = Ref<SceneObject>(e.body->rigidbody->object());
    } else {
        hit.rigidbody = nullptr;
        hit.object = Ref<SceneObject>(e.collider->object());
    }
}

// Keeps the nearest accepted hit. Storing its fraction shortens the ray for the tests that follow,
// while a refused hit returns the old fraction, so a filtered object does not hide what lies
// behind it. The filter turns the Bullet object and the child index, -1 when there is none, into a
// collider entry.
struct ClosestRay final : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    ColliderEntry* entry = nullptr;
    btVector3 normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.passes(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = filter.accept(r.m_collisionObject, child);
        if (e == nullptr) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        entry = e;
        // Bullet may give the normal in the object's frame; it is then turned to world space by
        // the object's basis.
        normal = normalInWorld
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
};

// Collects hits without shortening the ray. One collider can appear several times and the hits
// come in no set order, so raycastAll() has to sort them and drop the repeats.
struct AllRays final : btCollisionWorld::RayResultCallback {
    struct Found {
        float fraction;
        ColliderEntry* entry;
        btVector3 normal;
    };
    QueryFilter filter;
    std::vector<Found> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.passes(proxy); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* e = filter.accept(r.m_collisionObject, child);
        if (e != nullptr) {
            m_collisionObject = r.m_collisionObject;
            found.push_back({r.m_hitFraction, e,
                             normalInWorld ? r.m_hitNormalLocal
                                           : r.m_collisionObject->getWorldTransform().getBasis() *
                                                 r.m_hitNormalLocal});
        }
        return m_closestHitFraction;  // keep looking past it
    }
};

// Collects the entries that touch the probe object. An entry can be listed once per contact point;
// overlapSphere() removes the repeats.
struct Overlaps final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<ColliderEntry*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.passes(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int ia,
                             const btCollisionObjectWrapper* b, int, int ib) override {
        // Bullet also reports points that are close but still apart. A positive distance means a
        // gap, and a distance of 0 or less counts as overlap.
        if (cp.getDistance() > 0) {
            return 0;
        }
        // The probe can come as either side of the pair, so the other object and the child index
        // have to be taken from the same, opposite side.
        bool probeIsA = a->getCollisionObject() == probe;
        const btCollisionObject* other =
            probeIsA ? b->getCollisionObject() : a->getCollisionObject();
        if (ColliderEntry* e = filter.accept(other, probeIsA ? ib : ia)) {
            found.push_back(e);
        }
        return 0;
    }
};

}  // namespace

// ---- life ----

PhysicsModule::PhysicsModule(Engine& engine) : engine_(engine) {
    // Without a layers file the table stays at the single layer "Default" and colliders that name
    // another layer are refused. With a broken file one error is logged and the table turns
    // permissive, so buildShape() puts unknown names on layer 0 instead of refusing them.
    PhysicsLayers table;
    std::filesystem::path file = engine.contentDir() / "physics" / "layers.json";
    if (std::filesystem::exists(file)) {
        std::string text, error;
        std::string shownName =
            (engine.contentDir().filename() / "physics" / "layers.json").generic_string();
        if (!TextFile::read(file, shownName, TextFile::kMaxSmallBytes, text, error) ||
            !PhysicsLayers::parse(shownName, text, table, error)) {
            Log::error("PHYSICS: " + (error.empty() ? shownName + ": cannot be read" : error));
            table = PhysicsLayers();
            table.setPermissive(true);
        }
    }
    layers_ = std::make_shared<const PhysicsLayers>(std::move(table));
    PhysicsLayers::setActive(layers_);
    meshes_ = std::make_unique<MeshShapeCache>(engine.contentDir());
    shapes_ = std::make_unique<ShapeFactory>(*meshes_);
    bullet_ = std::make_unique<BulletWorld>();
    bullet_->world().setGravity(toBt(gravity_));
    contacts_ = std::make_unique<ContactTracker>(*this);
    motor_ = std::make_unique<CharacterMotor>(*this);
}

// The active table is cleared only while it is still this module's own, so a table set since then
// stays. Components may outlive the module, so their entry pointers are cleared, which makes a
// later disable call return at once. Bullet objects leave the world before the entries that own
// them are freed, because the world holds plain pointers to them; the world itself goes last.
PhysicsModule::~PhysicsModule() {
    if (PhysicsLayers::active() == layers_) {
        PhysicsLayers::setActive(nullptr);
    }
    contacts_->clear();
    for (auto& b : bodies_) {
        if (b->rigidbody != nullptr) {
            b->rigidbody->entry_ = nullptr;
        }
        takeBodyOut(*b);
    }
    for (auto& e : colliders_) {
        if (e->collider != nullptr) {
            e->collider->entry_ = nullptr;
        }
        destroyOwnObject(*e);
    }
    worldDestroying.raise();
    bodies_.clear();
    colliders_.clear();
    bullet_.reset();
}

PhysicsModule* PhysicsModule::find() {
    Engine* e = Engine::tryCurrent();
    return e != nullptr ? e->module<PhysicsModule>() : nullptr;
}

// A reset puts a new world in place of this one, so the reference must not be kept past
// worldDestroying.
btDiscreteDynamicsWorld& PhysicsModule::dynamicsWorld() {
    ensureBuilt();
    return bullet_->world();
}

void PhysicsModule::setGravity(const glm::vec3& gravity) {
    if (!finite(gravity)) {
        Log::error("PHYSICS: gravity " + shown(gravity) + " is not finite; left as it was");
        return;
    }
    gravity_ = gravity;
    bullet_->world().setGravity(toBt(gravity));
    // When its gravity changes, Bullet's world passes it on to awake bodies only. A sleeping body
    // would keep the old value, so live dynamic bodies that use gravity get it here and are woken,
    // which also makes resting ones respond.
    for (auto& b : bodies_) {
        if (b->state == BodyEntry::State::Live && b->body && b->useGravity && !b->kinematic) {
            b->body->setGravity(toBt(gravity));
            b->body->activate(true);
        }
    }
}

// 0 stands for the pose before the last step and 1 for the pose after it. The clamp keeps a late
// frame from running past the last known pose.
float PhysicsModule::interpolationFactor() const {
    return static_cast<float>(std::clamp(engine_.time().fixedStepProgress(), 0.0, 1.0));
}

void PhysicsModule::sceneLoaded(Engine&) {
    resetWorld();
}

// Starts a new Bullet world with the same entries. The stepped poses come back first, because the
// rebuild reads the nodes, and listeners hear of each announced body and then of the world while
// the Bullet objects still exist. Entries that have not left return to pending and are built again
// on the next ensureBuilt(). Collider shapes are kept and used again where they still fit.
void PhysicsModule::resetWorld() {
    restoreTruePoses();
    for (auto& b : bodies_) {
        if (b->announced && b->rigidbody != nullptr) {
            // Cleared so that rebuildBody() raises bodyAdded again for the new world.
            b->announced = false;
            bodyRemoving.raise(*b->rigidbody);
        }
    }
    worldDestroying.raise();
    for (auto& b : bodies_) {
        takeBodyOut(*b);
        b->body.reset();
        b->compound.reset();
        b->usesCompound = false;
        if (b->state != BodyEntry::State::Removed) {
            b->state = BodyEntry::State::Pending;
            b->dirty = true;
        }
    }
    for (auto& e : colliders_) {
        destroyOwnObject(*e);
        if (e->state != ColliderEntry::State::Removed) {
            e->state = ColliderEntry::State::Pending;
            e->dirty = true;
            e->childIndex = -1;
        }
    }
    // The old world is destroyed by this assignment, so the loops above must have taken their
    // objects out of it first.
    bullet_ = std::make_unique<BulletWorld>();
    bullet_->world().setGravity(toBt(gravity_));
    pending_ = true;
    worldCreated.raise();
}

// ---- joining and leaving ----

void PhysicsModule::colliderEnabled(Collider& collider) {
    if (collider.entry_ != nullptr) {
        return;
    }
    // The entry lives on the heap, so the pointers to it in the component, the Bullet tag and the
    // body lists stay valid when the vector grows.
    auto e = std::make_unique<ColliderEntry>();
    // Serials rise and entries are appended, so both lists stay sorted by serial. entryOf()
    // searches on that order, and sorted results use it as the joining order.
    e->serial = nextSerial_++;
    e->kind = ShapeFactory::kindOf(collider);
    e->collider = &collider;
    e->character =
        e->kind == ShapeKind::Character ? static_cast<CharacterController*>(&collider) : nullptr;
    e->ref = Ref<Collider>(collider);
    e->tag.collider = e.get();
    e->tag.owner = e->serial;
    collider.entry_ = e.get();
    colliders_.push_back(std::move(e));
    pending_ = true;
}

// The entry is unlinked and marked, not erased, because loops by index may be running and others
// may hold pointers to it; compact() frees it at the next fixed step. Leaving the body comes
// first, since the body's shape may still refer to this collider's shape.
void PhysicsModule::colliderDisabled(Collider& collider) {
    ColliderEntry* e = collider.entry_;
    if (e == nullptr) {
        return;
    }
    collider.entry_ = nullptr;
    detachFromBody(*e);
    destroyOwnObject(*e);
    e->state = ColliderEntry::State::Removed;
    e->collider = nullptr;
    e->character = nullptr;
    removedAny_ = true;
    // Its body may have left first (the object is going as a whole): its contacts end all the
    // same.
    contacts_->colliderLeaving(*e);
}

void PhysicsModule::bodyEnabled(Rigidbody& rb) {
    if (rb.entry_ != nullptr) {
        return;
    }
    auto b = std::make_unique<BodyEntry>();
    b->serial = nextSerial_++;
    b->rigidbody = &rb;
    b->ref = Ref<Rigidbody>(rb);
    b->tag.kind = ObjectTag::Kind::Body;
    b->tag.owner = b->serial;
    b->tag.body = b.get();
    rb.entry_ = b.get();
    bodies_.push_back(std::move(b));
    pending_ = true;
    // Colliders already in the simulation below it may belong to it now.
    for (Collider* c : rb.object().getComponentsInChildren<Collider>()) {
        if (c->entry_ != nullptr) {
            // Marking is enough here: resolveCollider() looks for the nearest body itself, so a
            // collider below an inner body stays with that one.
            c->entry_->dirty = true;
        }
    }
}

// Listeners are told while the body and its entry still work, and the links are cut afterwards.
// The node gets the last stepped pose back first, because once the entry is unlinked
// restoreTruePoses() can no longer reach the node.
void PhysicsModule::bodyDisabled(Rigidbody& rb) {
    BodyEntry* b = rb.entry_;
    if (b == nullptr) {
        return;
    }
    if (b->drawnInterpolated) {
        writeNode(rb.node(), b->currentPosition, b->currentRotation);
        b->drawnInterpolated = false;
    }
    if (b->announced) {
        b->announced = false;
        bodyRemoving.raise(rb);
    }
    rb.entry_ = nullptr;
    takeBodyOut(*b);
    // Its colliders fall to the next body above, or become static scenery, at the next build.
    for (ColliderEntry* m : b->members) {
        // A follower's object carries a tag that points at this body, so it has to go along with
        // it.
        destroyOwnObject(*m);
        m->body = nullptr;
        m->childIndex = -1;
        m->dirty = true;
        // A rejected member keeps its state, so that its fault is not logged a second time.
        if (m->state == ColliderEntry::State::Live) {
            m->state = ColliderEntry::State::Pending;
        }
    }
    b->members.clear();
    b->solids.clear();
    b->followers.clear();
    b->body.reset();
    b->compound.reset();
    b->state = BodyEntry::State::Removed;
    b->rigidbody = nullptr;
    removedAny_ = true;
    pending_ = true;
}

// Binary search over the serials. A collider that has left can still be found, in state Removed,
// until compact() runs; after that the result is null, so a stored serial is a handle that
// outlives its entry.
ColliderEntry* PhysicsModule::entryOf(std::uint64_t serial) const {
    auto it = std::lower_bound(
        colliders_.begin(), colliders_.end(), serial,
        [](const std::unique_ptr<ColliderEntry>& e, std::uint64_t s) { return e->serial < s; });
    return it != colliders_.end() && (*it)->serial == serial ? it->get() : nullptr;
}

// Runs at the start of a fixed step, outside the loops over the entries, which is why entries are
// marked as removed elsewhere and freed here. Erasing keeps the order by serial.
void PhysicsModule::compact() {
    if (!removedAny_) {
        return;
    }
    removedAny_ = false;
    std::erase_if(colliders_, [](const std::unique_ptr<ColliderEntry>& e) {
        return e->state == ColliderEntry::State::Removed;
    });
    std::erase_if(bodies_, [](const std::unique_ptr<BodyEntry>& b) {
        return b->state == BodyEntry::State::Removed;
    });
}

// ---- building ----

void PhysicsModule::ensureBuilt() {
    if (pending_) {
        buildPending();
    }
}

// Colliders go before bodies, because resolving them fills the member lists that rebuildBody()
// reads. The flag is cleared before a pass, so a request made during the pass, by a resolved
// collider or a signal listener, leads to another one. Contact exits are held back until the whole
// build is done, since bodies leave the world and return to it in between.
void PhysicsModule::buildPending() {
    contacts_->holdExits();
    while (pending_) {
        pending_ = false;
        // By index: building may raise signals whose listeners add colliders.
        for (std::size_t i = 0; i < colliders_.size(); ++i) {
            // A reference to the entry, not to the vector's element: it stays good when a listener
            // adds colliders and the vector moves.
            ColliderEntry& e = *colliders_[i];
            if (e.dirty && e.state != ColliderEntry::State::Removed) {
                resolveCollider(e);
            }
        }
        for (std::size_t i = 0; i < bodies_.size(); ++i) {
            BodyEntry& b = *bodies_[i];
            if (b.dirty && b.state != BodyEntry::State::Removed) {
                rebuildBody(b);
            }
        }
    }
    contacts_->releaseExits();
}

// Walks up from the collider's object to the nearest joined Rigidbody, its own object included.
// Without one the collider gets a Bullet object here and now; with one it becomes a member and the
// body is marked for rebuildBody() to do the rest. Characters skip the search and stand on their
// own.
void PhysicsModule::resolveCollider(ColliderEntry& e) {
    e.dirty = false;
    BodyEntry* want = nullptr;
    if (e.kind != ShapeKind::Character) {
        for (SceneObject* o = &e.collider->object(); o != nullptr && want == nullptr;
             o = o->parent()) {
            for (const auto& c : o->components()) {
                auto* rb = dynamic_cast<Rigidbody*>(c.get());
                // A Rigidbody that has not joined has no entry and is passed over, so a body
                // further up can claim the collider.
                if (rb != nullptr && rb->entry_ != nullptr &&
                    rb->entry_->state != BodyEntry::State::Removed) {
                    want = rb->entry_;
                    break;
                }
            }
        }
    }
    if (e.body != want) {
        detachFromBody(e);
    }
    if (want == nullptr) {
        buildOwnObject(e);
        return;
    }
    if (e.body == nullptr) {
        destroyOwnObject(e);
        e.body = want;
        // Inserted by serial, so the members, and with them the compound's children, keep the
        // joining order whatever order they are resolved in: 7 joining 4 and 9 goes between them.
        auto at =
            std::lower_bound(want->members.begin(), want->members.end(), e.serial,
                             [](const ColliderEntry* m, std::uint64_t s) { return m->serial < s; });
        want->members.insert(at, &e);
    }
    if (e.state == ColliderEntry::State::Live) {
        e.state = ColliderEntry::State::Pending;
    }
    takeBodyOut(*want);
    want->dirty = true;
    pending_ = true;
}

// Does not mark the collider itself as dirty. The callers settle what becomes of it: one looks up
// a new owner, the other marks the entry as removed.
void PhysicsModule::detachFromBody(ColliderEntry& e) {
    BodyEntry* b = e.body;
    if (b == nullptr) {
        return;
    }
    std::erase(b->members, &e);
    std::erase(b->solids, &e);
    std::erase(b->followers, &e);
    destroyOwnObject(e);
    e.body = nullptr;
    e.childIndex = -1;
    if (b->state != BodyEntry::State::Removed) {
        // Out of the world at once; back, without this collider, at the next build.
        takeBodyOut(*b);
        b->dirty = true;
        pending_ = true;
    }
}

// Bullet's world keeps plain pointers, so the object is removed from it before being freed. The
// shape stays with the entry for the next build. Followers are rigid bodies, and the dynamics
// world's removal call handles those too.
void PhysicsModule::destroyOwnObject(ColliderEntry& e) {
    if (e.object) {
        if (inWorld(e.object.get())) {
            bullet_->world().removeCollisionObject(e.object.get());
        }
        e.object.reset();
    }
}

// Leaves the collider out until something about it changes. The message appears only on entering
// the rejected state, so callers that find a new kind of fault set the state back to pending
// first. The refused fields are recorded for syncBeforeStep() to compare, and the entry stays
// among the body's members so that it can be tried again.
void PhysicsModule::reject(ColliderEntry& e, const std::string& why, const glm::vec3& scale) {
    destroyOwnObject(e);
    if (e.body != nullptr) {
        std::erase(e.body->solids, &e);
        std::erase(e.body->followers, &e);
    }
    ShapeFactory::describe(e.rejectedKey, e.kind, *e.collider, scale);
    if (e.state != ColliderEntry::State::Rejected) {
        Log::error("PHYSICS: \"" + e.collider->object().path() + "\": " +
                   e.collider->typeDesc().name() + ": " + why + "; the collider is left out");
    }
    e.state = ColliderEntry::State::Rejected;
    contacts_->colliderLeaving(e);
}

// Builds the shape and records what it was built from; on failure the collider has already been
// rejected and the caller just gives up. The old shape is freed here, so the callers first take
// the object that uses it out of the world.
bool PhysicsModule::buildShape(ColliderEntry& e, const glm::vec3& scale) {
    Collider& c = *e.collider;
    int layer = layers_->index(c.layer.str());
    if (layer < 0) {
        if (!layers_->permissive()) {
            reject(e,
                   "unknown layer \"" + c.layer.str() + "\" (layers: " + layers_->nameList() + ")",
                   scale);
            return false;
        }
        // The permissive table holds the single layer "Default", so index 0 is valid.
        layer = 0;
    }
    std::string why;
    std::shared_ptr<const MeshShape> mesh;
    std::unique_ptr<btCollisionShape> shape = shapes_->build(e.kind, c, scale, mesh, why);
    if (!shape) {
        reject(e, why, scale);
        return false;
    }
    shape->setUserPointer(&e);
    // The old shape is released before the old mesh, whose triangles it may still refer to.
    e.shape = std::move(shape);
    e.mesh = std::move(mesh);
    // Recorded after a successful build only; the checks in syncBeforeStep() compare the component
    // against this key to find changes.
    ShapeFactory::describe(e.applied, e.kind, c, scale);
    e.layer = layer;
    e.collidesWith = layers_->collidesWith(layer);
    e.rejectedPose = false;
    return true;
}

// Gives a collider without a body its own Bullet object: fixed scenery or a trigger volume, or the
// kinematic object of a character. The previous object goes first, because buildShape() may free
// the shape it uses.
void PhysicsModule::buildOwnObject(ColliderEntry& e) {
    Collider& c = *e.collider;
    destroyOwnObject(e);
    WorldPose pose = WorldPose::of(c.node());
    const bool character = e.kind == ShapeKind::Character;
    // A character ignores its node's scale, and the same 1 has to be used wherever its key is
    // compared, or it would be rebuilt at each step.
    const glm::vec3 scale = character ? glm::vec3(1) : pose.scale;
    if (!pose.finite() || !finite(c.center)) {
        if (!(e.state == ColliderEntry::State::Rejected && e.rejectedPose)) {
            if (e.state == ColliderEntry::State::Rejected) {
                e.state = ColliderEntry::State::Pending;  // a new fault: say so
            }
            reject(e, "its node is at a non-finite place " + shown(pose.position), scale);
        }
        // Set after reject(), so that syncBeforeStep() tries again as soon as the pose is finite,
        // even if no field of the collider has changed.
        e.rejectedPose = true;
        return;
    }
    if (!e.shape || !ShapeFactory::matches(e.applied, e.kind, c, scale)) {
        if (!buildShape(e, scale)) {
            return;
        }
    }
    // The centre offset is scaled for scenery but not for a character. With an unturned node at x
    // = 10, scale 2 and a centre at x = 1, scenery lands at 12 and a character at 11.
    glm::vec3 at;
    glm::quat rot;
    if (character) {
        at = pose.position + pose.rotation * c.center;
        rot = glm::quat(1, 0, 0, 0);
        // For a character this holds the centre of the Bullet object, upright and unscaled, not
        // the node's pose. syncBeforeStep() works out the same point when it checks whether the
        // character was moved.
        e.placed = WorldPose{at};
        e.recoverNext = true;
    } else {
        at = pose.position + pose.rotation * (c.center * pose.scale);
        rot = pose.rotation;
        e.placed = pose;
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(e.shape.get());
    object->setWorldTransform(toBt(at, rot));
    // With both transforms equal, Bullet sees no movement from an earlier place.
    object->setInterpolationWorldTransform(object->getWorldTransform());
    e.tag.collider = &e;
    e.tag.body = nullptr;
    e.tag.owner = e.serial;
    if (character) {
        object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        object->forceActivationState(DISABLE_DEACTIVATION);
        e.tag.kind = ObjectTag::Kind::Character;
        e.tag.mobility = Mobility::Kinematic;
        e.tag.trigger = false;
    } else {
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (e.applied.trigger) {
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        object->setCollisionFlags(flags);
        // Scenery is kept asleep, so whoever moves it later has to refresh its bounds with
        // updateSingleAabb().
        object->forceActivationState(ISLAND_SLEEPING);
        e.tag.kind = ObjectTag::Kind::Static;
        e.tag.mobility = Mobility::Static;
        e.tag.trigger = e.applied.trigger;
    }
    object->setUserPointer(&e.tag);
    // The group is the single bit of the layer, so layer 3 gives 8, and the mask is that layer's
    // row of the collision matrix.
    bullet_->world().addCollisionObject(object.get(), static_cast<int>(1u << e.layer),
                                        static_cast<int>(e.collidesWith));
    e.object = std::move(object);
    e.state = ColliderEntry::State::Live;
    e.rejectedPose = false;
    e.parent = c.node().parent();
}

// Takes the body and its followers out of the world but keeps the Bullet objects for the next
// build. The checks on what is in the world make a second call harmless. Members that were live
// fall back to pending, while rejected ones keep their state. A caller that wants the body back
// has to mark it dirty.
void PhysicsModule::takeBodyOut(BodyEntry& b) {
    if (b.inWorld && b.body) {
        bullet_->world().removeRigidBody(b.body.get());
    }
    b.inWorld = false;
    for (ColliderEntry* f : b.followers) {
        if (inWorld(f->object.get())) {
            bullet_->world().removeCollisionObject(f->object.get());
        }
    }
    for (ColliderEntry* m : b.members) {
        if (m->state == ColliderEntry::State::Live) {
            m->state = ColliderEntry::State::Pending;
        }
    }
}

// Builds the body afresh from its node and members: it sorts the members into solids and
// followers, finds the centre of mass, picks a shape, sets mass, pose and velocity, and adds
// everything to the world. The Bullet body is created once and then changed in place, so its
// address holds until the component leaves or the world is reset. It must be out of the world
// meanwhile, since shapes and filter bits change under it.
void PhysicsModule::rebuildBody(BodyEntry& b) {
    Rigidbody& rb = *b.rigidbody;
    takeBodyOut(b);
    b.dirty = false;
    const WorldPose pose = WorldPose::of(rb.node());
    if (!pose.finite()) {
        if (b.state != BodyEntry::State::Rejected) {
            Log::error("PHYSICS: \"" + rb.object().path() +
                       "\": Rigidbody: its node is at a non-finite place " + shown(pose.position) +
                       "; the body is left out");
        }
        b.state = BodyEntry::State::Rejected;
        return;
    }
    const bool kinematic = rb.isKinematic;
    // Turns world offsets into the node's axes. Scale is left in, so positions of parts are in
    // world units.
    const glm::quat toBody = glm::inverse(pose.rotation);
    struct Part {
        ColliderEntry* entry;
        glm::vec3 position;
        glm::quat rotation;
    };
    std::vector<Part> solids, followers;
    // By index: a rejection may tell others (exits are held back while building, though).
    for (std::size_t i = 0; i < b.members.size(); ++i) {
        ColliderEntry& e = *b.members[i];
        Collider& c = *e.collider;
        e.dirty = false;
        const WorldPose cp = WorldPose::of(c.node());
        if (!cp.finite() || !finite(c.center)) {
            if (!(e.state == ColliderEntry::State::Rejected && e.rejectedPose)) {
                if (e.state == ColliderEntry::State::Rejected) {
                    e.state = ColliderEntry::State::Pending;
                }
                reject(e, "its node is at a non-finite place " + shown(cp.position), cp.scale);
            }
            e.rejectedPose = true;
            continue;
        }
        if (e.state == ColliderEntry::State::Rejected && !e.rejectedPose &&
            ShapeFactory::matches(e.rejectedKey, e.kind, c, cp.scale)) {
            continue;  // still what was refused
        }
        // A shape that still matches its key is used again, so a change of mass, for example, does
        // not rebuild the shapes.
        if (!e.shape || !ShapeFactory::matches(e.applied, e.kind, c, cp.scale)) {
            if (!buildShape(e, cp.scale)) {
                continue;
            }
        }
        if (e.kind == ShapeKind::Mesh && !kinematic) {
            reject(e,
                   "a MeshCollider cannot be part of a dynamic body (make the Rigidbody "
                   "kinematic, or use box, sphere and capsule colliders)",
                   cp.scale);
            continue;
        }
        if (e.state == ColliderEntry::State::Rejected) {
            e.state = ColliderEntry::State::Pending;
        }
        e.rejectedPose = false;
        e.parent = c.node().parent();
        // The collider's centre in world space, seen from the body's node. With the body at (5, 0,
        // 0), and a collider node at (5, 2, 0) with centre (0, 1, 0), both unturned and unscaled,
        // the part sits at (0, 3, 0).
        Part part{&e, toBody * (cp.position + cp.rotation * (c.center * cp.scale) - pose.position),
                  glm::normalize(toBody * cp.rotation)};
        (e.applied.trigger || e.kind == ShapeKind::Mesh ? followers : solids).push_back(part);
    }

    // The centre of mass in the node's axes and in world units. A hand-set one is scaled with the
    // node, and a non-finite one falls back to the node's origin. Otherwise it is the mean of the
    // solids weighted by bounding volume: volume 1 at x = 0 and volume 3 at x = 4 give 12 / 4 = 3.
    // Followers carry no weight, and without solids it stays at the origin.
    glm::vec3 com(0);
    if (!rb.automaticCenterOfMass) {
        com = finite(rb.centerOfMass) ? rb.centerOfMass * pose.scale : glm::vec3(0);
    } else if (!solids.empty()) {
        float total = 0;
        for (const Part& p : solids) {
            float v = shapeVolume(*p.entry->shape);
            com += p.position * v;
            total += v;
        }
        com /= total;
    }
    b.comLocal = com;
    b.automaticCenterOfMass = rb.automaticCenterOfMass;
    b.centerOfMass = rb.centerOfMass;

    b.solids.clear();
    b.followers.clear();
    btCollisionShape* shape = nullptr;
    b.usesCompound = false;
    b.compound.reset();
    // A quaternion and its negative are the same rotation, so w near -1 counts as unturned too.
    auto identity = [](const glm::quat& q) { return std::abs(std::abs(q.w) - 1) < 1e-6f; };
    if (solids.empty()) {
        // A body without solids touches nothing but still moves and carries its followers.
        shape = &emptyShape();
    } else if (solids.size() == 1 && glm::length(solids[0].position - com) < 1e-6f &&
               identity(solids[0].rotation)) {
        // A lone solid that sits at the centre of mass, unturned, serves as the body's shape
        // directly. With an automatic centre of mass the first condition is met by itself, because
        // that centre is the solid's own position.
        shape = solids[0].entry->shape.get();
        solids[0].entry->childIndex = -1;
        solids[0].entry->inBody = btTransform::getIdentity();
        b.solids.push_back(solids[0].entry);
    } else {
        // Bullet takes a shape's origin as the centre of mass, so the children are placed relative
        // to it. The compound does not own their shapes; the entries do. The false turns off the
        // tree over the children.
        b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(solids.size()));
        for (const Part& p : solids) {
            p.entry->inBody = toBt(p.position - com, p.rotation);
            // The number the child is about to get, by which a hit on the compound can be traced
            // back to its collider.
            p.entry->childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(p.entry->inBody, p.entry->shape.get());
            b.solids.push_back(p.entry);
        }
        shape = b.compound.get();
        b.usesCompound = true;
    }

    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        // Logged for a new body or a changed mass, so rebuilding for another reason does not
        // repeat the message.
        if (!sameFloat(b.mass, mass) || !b.body) {
            char shownMass[32];
            std::snprintf(shownMass, sizeof shownMass, "%g", static_cast<double>(mass));
            Log::error("PHYSICS: \"" + rb.object().path() + "\": Rigidbody mass " + shownMass +
                       " must be a positive number; 1 is used");
        }
        mass = 1;
    }
    // The field as written, even when 1 is used in its place. syncBeforeStep() compares the field
    // with this value, and storing the 1 would make a bad mass look changed at each step.
    b.mass = rb.mass;
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (solids.empty()) {
            inertia = btVector3(1, 1, 1) * (0.1f * mass);
        } else {
            shape->calculateLocalInertia(mass, inertia);
            // Bullet treats an inertia of zero as a body that cannot be turned. A shape that
            // yields nothing usable gets a tenth of the mass per axis instead: a mass of 10 gives
            // 1.
            if (!std::isfinite(inertia.length2()) || inertia.length2() <= 0) {
                inertia = btVector3(1, 1, 1) * (0.1f * mass);
            }
        }
    }
    // Bullet wants mass 0 for a kinematic body. Mass 0 also makes it set the static flag, which is
    // why both flags are cleared below before the kinematic one is added.
    const btScalar bulletMass = kinematic ? 0 : mass;
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(bulletMass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(bulletMass, inertia);
    }
    btRigidBody& body = *b.body;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    body.setCollisionFlags(flags);
    body.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    body.setDeactivationTime(0);
    // The Bullet frame is the node's frame moved to the centre of mass; syncAfterStep() undoes
    // this shift.
    const btTransform frame = toBt(pose.position + pose.rotation * com, pose.rotation);
    body.setCenterOfMassTransform(frame);
    body.setInterpolationWorldTransform(frame);
    b.kinematic = kinematic;
    b.tag.kind = ObjectTag::Kind::Body;
    b.tag.mobility = kinematic ? Mobility::Kinematic : Mobility::Dynamic;
    b.tag.trigger = false;
    b.tag.owner = b.serial;
    b.tag.body = &b;
    body.setUserPointer(&b.tag);
    // Reads the kinematic flag kept in the entry and the body's collision shape, so both have to
    // be set by now.
    applyBodySettings(b);

    // A kinematic body starts at rest, since Bullet derives its velocity from how it is moved. A
    // dynamic one takes up the velocity in its component, without the part along frozen axes.
    if (kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        glm::vec3 v = finite(rb.velocity) ? rb.velocity : glm::vec3(0);
        glm::vec3 w = finite(rb.angularVelocity) ? rb.angularVelocity : glm::vec3(0);
        body.setLinearVelocity(toBt(v * b.linearFactor));
        body.setAngularVelocity(toBt(w * b.angularFactor));
        b.velocity = rb.velocity;
        b.angularVelocity = rb.angularVelocity;
    }
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());

    // A body has one group and one mask for its solids together: parts on layers 1 and 3 give
    // group 2 | 8 = 10. A match therefore says that some part may collide, not which one.
    LayerMask group = 0, mask = 0;
    for (ColliderEntry* s : b.solids) {
        group |= 1u << s->layer;
        mask |= s->collidesWith;
    }
    b.group = group;
    bullet_->world().addRigidBody(&body, static_cast<int>(group), static_cast<int>(mask));
    // Adding a body hands it the world's gravity; a body without gravity takes it back.
    if (!b.useGravity || kinematic) {
        body.setGravity(btVector3(0, 0, 0));
    }
    b.inWorld = true;
    for (ColliderEntry* s : b.solids) {
        s->state = ColliderEntry::State::Live;
    }

    // A follower becomes a kinematic body of its own that placeFollowers() moves along. It shares
    // the body's owner number, so it does not pair with the body that carries it, and it has its
    // own layer bits instead of the union above.
    for (const Part& p : followers) {
        ColliderEntry& f = *p.entry;
        f.inBody = toBt(p.position - com, p.rotation);
        f.childIndex = -1;
        destroyOwnObject(f);
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, f.shape.get(),
                                                      btVector3(0, 0, 0));
        auto follower = std::make_unique<btRigidBody>(info);
        int ff = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (f.applied.trigger) {
            ff |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        }
        follower->setCollisionFlags(ff);
        follower->forceActivationState(DISABLE_DEACTIVATION);
        follower->setWorldTransform(frame * f.inBody);
        follower->setInterpolationWorldTransform(frame * f.inBody);
        f.tag.kind = ObjectTag::Kind::Follower;
        f.tag.mobility = Mobility::Kinematic;
        f.tag.trigger = f.applied.trigger;
        f.tag.owner = b.serial;
        f.tag.body = &b;
        f.tag.collider = &f;
        follower->setUserPointer(&f.tag);
        bullet_->world().addRigidBody(follower.get(), static_cast<int>(1u << f.layer),
                                      static_cast<int>(f.collidesWith));
        f.object = std::move(follower);
        f.state = ColliderEntry::State::Live;
        b.followers.push_back(&f);
    }

    b.state = BodyEntry::State::Live;
    // Previous and current pose start out equal, so the first drawn frames do not blend from an
    // old place.
    b.previousPosition = b.currentPosition = pose.position;
    b.previousRotation = b.currentRotation = pose.rotation;
    b.nodePose = pose;
    b.velocityBeforeStep = toGlm(body.getLinearVelocity());
    // Raised once per world, not on later rebuilds, and as the last act, when the body is live and
    // listeners can use it.
    if (!b.announced) {
        b.announced = true;
        bodyAdded.raise(rb);
    }
}

// Hands over the settings that can change without a rebuild and records them in the entry, where
// syncBeforeStep() compares them with the component.
void PhysicsModule::applyBodySettings(BodyEntry& b) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    body.setDamping(dampingFor(rb.drag), dampingFor(rb.angularDrag));
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.useGravity = rb.useGravity;
    if (rb.useGravity && !b.kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(toBt(gravity_));
    } else {
        // The flag keeps the world from giving the body its gravity again, and the zero removes
        // what it already has.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    b.linearFactor = freeFactor(rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ);
    b.angularFactor = freeFactor(rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ);
    body.setLinearFactor(toBt(b.linearFactor));
    body.setAngularFactor(toBt(b.angularFactor));
    b.ccd = rb.continuousCollision;
    // Bullet sweeps the body only in steps where it moves further than the threshold. For a
    // bounding radius of 1 that is 0.5, with a swept sphere of 0.4, smaller than the body so that
    // it does not catch on surfaces it merely passes. A threshold of 0 turns sweeping off.
    if (b.ccd && body.getCollisionShape() != nullptr) {
        btVector3 center;
        btScalar radius = 0;
        body.getCollisionShape()->getBoundingSphere(center, radius);
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    body.setSleepingThresholds(kSleepLinear, kSleepAngular);
}

// ---- the step ----

void PhysicsModule::fixedStep(Engine& engine) {
    // The order matters: the nodes must carry stepped poses before they are compared, and dead
    // entries are freed while no loop is running. The beforeStep listeners run when the component
    // fields have already been handed to Bullet, and contacts are reported last, once nodes and
    // velocities show the result of the step.
    restoreTruePoses();
    compact();
    const float dt = engine.time().fixedDeltaTime();
    syncBeforeStep(dt);
    beforeStep.raise(dt);
    // With 0 substeps allowed, Bullet advances by exactly dt in one go instead of saving up time
    // and interpolating on its own.
    bullet_->world().stepSimulation(dt, 0, dt);
    ++steps_;
    syncAfterStep();
    afterStep.raise(dt);
    contacts_->afterStep(bullet_->dispatcher());
}

// Compares components and nodes with what was last handed to Bullet. Structural changes just mark
// entries as dirty in the first part, so that several changes cost one build; values, forces and
// moves follow after the build, when the Bullet objects are final for this step.
void PhysicsModule::syncBeforeStep(float dt) {
    // 1. What game code changed that needs building: shapes, layers, structure.
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        ColliderEntry& e = *colliders_[i];
        // A pending entry is waiting for the build anyway, and a removed one no longer has a
        // component to read.
        if (e.state == ColliderEntry::State::Removed || e.state == ColliderEntry::State::Pending) {
            continue;
        }
        Collider& c = *e.collider;
        if (e.state == ColliderEntry::State::Live && c.node().parent() != e.parent &&
            e.kind != ShapeKind::Character) {
            // Moved under another parent: which body it belongs to is looked up again.
            e.dirty = true;
            if (e.body != nullptr) {
                e.body->dirty = true;
            }
            pending_ = true;
            continue;
        }
        if (e.state == ColliderEntry::State::Rejected) {
            WorldPose pose = WorldPose::of(c.node());
            glm::vec3 scale = e.kind == ShapeKind::Character ? glm::vec3(1) : pose.scale;
            // Tried again if the place was at fault and is finite now, or if a field or the scale
            // differs from what was refused. Otherwise a broken collider would be rebuilt in vain
            // at each step.
            if (pose.finite() &&
                (e.rejectedPose || !ShapeFactory::matches(e.rejectedKey, e.kind, c, scale))) {
                e.dirty = true;
                if (e.body != nullptr) {
                    e.body->dirty = true;
                }
                pending_ = true;
            }
            continue;
        }
        if (e.body != nullptr) {
            if (!ShapeFactory::matches(e.applied, e.kind, c, WorldPose::scaleOf(c.node()))) {
                e.dirty = true;
                e.body->dirty = true;
                pending_ = true;
            }
            continue;
        }
        if (e.kind == ShapeKind::Character) {
            if (!ShapeFactory::matches(e.applied, e.kind, c, glm::vec3(1))) {
                e.dirty = true;
                pending_ = true;
                continue;
            }
            WorldPose pose = WorldPose::of(c.node());
            glm::vec3 at = pose.position + pose.rotation * c.center;
            // Beyond rounding: game code put the character somewhere else.
            if (pose.finite() && glm::distance(at, e.placed.position) > 1e-4f) {
                // A jump, not a sweep: the object is put at the new place and its bounds are
                // refreshed at once. The motor's recovery flag is raised, since the new place may
                // overlap something.
                e.object->setWorldTransform(toBt(at, glm::quat(1, 0, 0, 0)));
                bullet_->world().updateSingleAabb(e.object.get());
                e.placed = WorldPose{at};
                e.recoverNext = true;
            }
            continue;
        }
        WorldPose pose = WorldPose::of(c.node());
        // An exact comparison is enough, because the stored pose was computed from the same node
        // values by the same code.
        if (!(pose == e.placed)) {
            if (!pose.finite()) {
                reject(e, "its node was moved to a non-finite place " + shown(pose.position),
                       pose.scale);
                e.rejectedPose = true;
                continue;
            }
            // The scale is built into the shape, so a new scale needs a rebuild, while a plain
            // move below just shifts the object.
            if (pose.scale != e.placed.scale ||
                !ShapeFactory::matches(e.applied, e.kind, c, pose.scale)) {
                e.dirty = true;
                pending_ = true;
                continue;
            }
            // Static scenery moved by game code: put it there (it does not sweep).
            e.object->setWorldTransform(
                toBt(pose.position + pose.rotation * (c.center * pose.scale), pose.rotation));
            bullet_->world().updateSingleAabb(e.object.get());
            e.placed = pose;
        } else if (!ShapeFactory::matches(e.applied, e.kind, c, pose.scale)) {
            e.dirty = true;
            pending_ = true;
        }
    }
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (b.state == BodyEntry::State::Removed) {
            continue;
        }
        Rigidbody& rb = *b.rigidbody;
        if (b.state == BodyEntry::State::Rejected) {
            if (WorldPose::of(rb.node()).finite()) {
                b.dirty = true;
                pending_ = true;
            }
            continue;
        }
        // These fields change the mass properties, the object's flags or the origin of the Bullet
        // frame, so they need a full rebuild; drag, gravity and locks are applied in place further
        // down. The centre of mass is compared only when set by hand, since the field is not used
        // otherwise.
        if (b.state == BodyEntry::State::Live &&
            (rb.isKinematic != b.kinematic || !sameFloat(rb.mass, b.mass) ||
             rb.automaticCenterOfMass != b.automaticCenterOfMass ||
             (!rb.automaticCenterOfMass && rb.centerOfMass != b.centerOfMass))) {
            b.dirty = true;
            pending_ = true;
        }
    }
    // 2. Build.
    ensureBuilt();
    // 3. Body state, forces and moves, in joining order.
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (b.state != BodyEntry::State::Live || !b.inWorld) {
            continue;
        }
        Rigidbody& rb = *b.rigidbody;
        btRigidBody& body = *b.body;
        if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || rb.useGravity != b.useGravity ||
            rb.continuousCollision != b.ccd ||
            freeFactor(rb.freezePositionX, rb.freezePositionY, rb.freezePositionZ) !=
                b.linearFactor ||
            freeFactor(rb.freezeRotationX, rb.freezeRotationY, rb.freezeRotationZ) !=
                b.angularFactor) {
            applyBodySettings(b);
            // A lock stops what moves along it now, not only what would start to.
            body.setLinearVelocity(body.getLinearVelocity() * toBt(b.linearFactor));
            body.setAngularVelocity(body.getAngularVelocity() * toBt(b.angularFactor));
            // What game code wrote this frame still goes in below.
            const bool wroteVelocity = rb.velocity != b.velocity;
            const bool wroteSpin = rb.angularVelocity != b.angularVelocity;
            // The two flags above must be taken before this line, because it overwrites the values
            // they compare with. A velocity of (3, 0, 4) with x frozen becomes (0, 0, 4), and the
            // component shows that unless the game has written a value of its own.
            b.velocity = toGlm(body.getLinearVelocity());
            b.angularVelocity = toGlm(body.getAngularVelocity());
            if (!wroteVelocity) {
                rb.velocity = b.velocity;
            }
            if (!wroteSpin) {
                rb.angularVelocity = b.angularVelocity;
            }
            body.activate(true);
        }
        if (b.kinematic) {
            // Forces do not move a kinematic body. They are dropped, not kept, or they would all
            // act at once when the body turned dynamic.
            rb.pendingForce_ = rb.pendingAcceleration_ = glm::vec3(0);
            rb.pendingTorque_ = rb.pendingAngularAcceleration_ = glm::vec3(0);
            WorldPose target = WorldPose::of(rb.node());
            if (b.hasMovePosition || b.hasMoveRotation) {
                if (b.hasMovePosition) {
                    target.position = b.movePosition;
                }
                if (b.hasMoveRotation) {
                    target.rotation = b.moveRotation;
                }
                b.hasMovePosition = b.hasMoveRotation = false;
                // A requested move is written to the node first, so that it and a node moved
                // directly by game code go through the same comparison below.
                writeNode(rb.node(), target.position, target.rotation);
            }
            b.previousPosition = b.currentPosition;
            b.previousRotation = b.currentRotation;
            if (target.position != b.nodePose.position || target.rotation != b.nodePose.rotation) {
                if (!target.finite()) {
                    Log::error("PHYSICS: \"" + rb.object().path() +
                               "\": Rigidbody: its node was moved to a non-finite place; the "
                               "body stays where it was");
                    // The node goes back to its last good pose, so the fault is logged once and
                    // the children do not inherit it.
                    writeNode(rb.node(), b.nodePose.position, b.nodePose.rotation);
                } else {
                    // Bullet works out the body's velocity from where it was to where it is
                    // now, which is what pushes dynamic bodies along.
                    body.setWorldTransform(
                        toBt(target.position + target.rotation * b.comLocal, target.rotation));
                    b.nodePose.position = target.position;
                    b.nodePose.rotation = target.rotation;
                }
            }
            b.currentPosition = b.nodePose.position;
            b.currentRotation = b.nodePose.rotation;
            b.velocityBeforeStep = rb.velocity;
            // Called even if the body stood still: followers that stay at the same place must come
            // to rest after an earlier move.
            placeFollowers(b, false);
            continue;
        }
        // For a dynamic body a requested move is a jump. teleportBody() also sets the previous
        // pose, so drawing does not blend across the gap. A part that was not requested keeps its
        // last stepped value.
        if (b.hasMovePosition || b.hasMoveRotation) {
            glm::vec3 p = b.hasMovePosition ? b.movePosition : b.currentPosition;
            glm::quat q = b.hasMoveRotation ? b.moveRotation : b.currentRotation;
            b.hasMovePosition = b.hasMoveRotation = false;
            teleportBody(rb, p, q);
        }
        // A velocity the game wrote since the last step goes to Bullet; one that is not finite
        // is put back.
        const auto handOver = [&](glm::vec3& written, glm::vec3& sent, const glm::vec3& factor,
                                  const char* what, void (btRigidBody::*set)(const btVector3&)) {
            if (written == sent) {
                return;
            }
            if (!finite(written)) {
                Log::error("PHYSICS: \"" + rb.object().path() + "\": Rigidbody " + what + " " +
                           shown(written) + " is not finite; ignored");
                written = sent;
                return;
            }
            (body.*set)(toBt(written * factor));
            // Stores the value as written, without the lock factor, so that the next comparison
            // finds it equal.
            sent = written;
            body.activate(true);
        };
        handOver(rb.velocity, b.velocity, b.linearFactor, "velocity",
                 &btRigidBody::setLinearVelocity);
        handOver(rb.angularVelocity, b.angularVelocity, b.angularFactor, "angular velocity",
                 &btRigidBody::setAngularVelocity);
        const glm::vec3 zero(0);
        if (rb.pendingForce_ != zero || rb.pendingAcceleration_ != zero ||
            rb.pendingTorque_ != zero || rb.pendingAngularAcceleration_ != zero) {
            if (!finite(rb.pendingForce_) || !finite(rb.pendingAcceleration_) ||
                !finite(rb.pendingTorque_) || !finite(rb.pendingAngularAcceleration_)) {
                Log::error("PHYSICS: \"" + rb.object().path() +
                           "\": Rigidbody: a force or torque that is not finite was ignored");
            } else {
                // Forces and torques go through Bullet, which divides them by mass or inertia and
                // applies the lock factors itself. Accelerations are added as a change of
                // velocity, whatever the mass, so the factors are applied here: 10 m/s² over a
                // step of 0.02 s adds 0.2 m/s.
                body.applyCentralForce(toBt(rb.pendingForce_));
                body.applyTorque(toBt(rb.pendingTorque_));
                body.setLinearVelocity(body.getLinearVelocity() +
                                       toBt(rb.pendingAcceleration_ * dt * b.linearFactor));
                body.setAngularVelocity(
                    body.getAngularVelocity() +
                    toBt(rb.pendingAngularAcceleration_ * dt * b.angularFactor));
                body.activate(true);
            }
            // Cleared after a refusal too, or one bad force would be reported again at the next
            // step and block those added since.
            rb.pendingForce_ = rb.pendingAcceleration_ = zero;
            rb.pendingTorque_ = rb.pendingAngularAcceleration_ = zero;
        }
        // The velocity going into the step, with forces from above not yet integrated and before
        // contacts change it.
        b.velocityBeforeStep = toGlm(body.getLinearVelocity());
        if (!b.followers.empty()) {
            placeFollowers(b, false);
        }
    }
}

// In a normal move the interpolation transform stays behind, and Bullet derives the follower's
// velocity from the difference. In a teleport it moves along, so the jump does not count as speed,
// and the bounds are refreshed for queries made before the next step.
void PhysicsModule::placeFollowers(BodyEntry& b, bool teleport) {
    const btTransform& frame = b.body->getWorldTransform();
    for (ColliderEntry* f : b.followers) {
        if (!f->object) {
            continue;
        }
        btTransform t = frame * f->inBody;
        f->object->setWorldTransform(t);
        if (teleport) {
            f->object->setInterpolationWorldTransform(t);
            bullet_->world().updateSingleAabb(f->object.get());
        }
    }
}

void PhysicsModule::syncAfterStep() {
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (b.state != BodyEntry::State::Live || !b.inWorld) {
            continue;
        }
        Rigidbody& rb = *b.rigidbody;
        btRigidBody& body = *b.body;
        // A kinematic body's pose was settled before the step, so just the velocity that Bullet
        // derived from the move is read back.
        if (b.kinematic) {
            rb.velocity = b.velocity = toGlm(body.getLinearVelocity());
            rb.angularVelocity = b.angularVelocity = toGlm(body.getAngularVelocity());
            continue;
        }
        b.previousPosition = b.currentPosition;
        b.previousRotation = b.currentRotation;
        // Asleep or not, the node gets the body's pose: a stray write by game code is undone.
        const btTransform& t = body.getWorldTransform();
        // Exact comparison: a body that did not turn reuses the rotation converted earlier.
        if (!(t.getBasis() == b.readBasis)) {
            b.readBasis = t.getBasis();
            b.readRotation = toGlm(t.getRotation());
        }
        const glm::quat rot = b.readRotation;
        // Undoes the shift to the centre of mass: with that centre at (0, 5, 0) and an offset of
        // (0, 1, 0), unturned, the node goes to (0, 4, 0).
        glm::vec3 pos = toGlm(t.getOrigin()) - rot * b.comLocal;
        glm::vec3 v = toGlm(body.getLinearVelocity());
        glm::vec3 w = toGlm(body.getAngularVelocity());
        // Checked before the node is written, so a broken pose does not spread to the node and its
        // children.
        if (!finite(pos) || !finite(v) || !finite(w) || !std::isfinite(glm::dot(rot, rot))) {
            Log::error("PHYSICS: \"" + rb.object().path() +
                       "\": Rigidbody: the simulation of this body broke down (its pose is no "
                       "longer finite); it is taken out and left where it was");
            takeBodyOut(b);
            b.state = BodyEntry::State::Rejected;
            continue;
        }
        writeNode(rb.node(), pos, rot);
        b.currentPosition = pos;
        b.currentRotation = rot;
        b.nodePose.position = pos;
        b.nodePose.rotation = rot;
        // Field and stored copy are set together; whatever differs at the next step was written by
        // the game.
        rb.velocity = b.velocity = v;
        rb.angularVelocity = b.angularVelocity = w;
    }
}

// ---- drawing between steps ----

void PhysicsModule::render(Engine&) {
    // The nodes already show blended poses, so drawing again before they are restored changes
    // nothing.
    if (interpolated_) {
        return;
    }
    const float alpha = interpolationFactor();
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (b.state != BodyEntry::State::Live || b.kinematic || !b.rigidbody->interpolate) {
            continue;
        }
        // Drawing trails the simulation by up to one step: with alpha 0.25 between x = 2 and x = 4
        // the node is drawn at 2.5.
        glm::vec3 p = glm::mix(b.previousPosition, b.currentPosition, alpha);
        glm::quat q = glm::slerp(b.previousRotation, b.currentRotation, alpha);
        writeNode(b.rigidbody->node(), p, q);
        b.drawnInterpolated = true;
        interpolated_ = true;
    }
}

void PhysicsModule::afterDrawing(Engine&) {
    restoreTruePoses();
}

void PhysicsModule::beginFrame(Engine&) {
    restoreTruePoses();
}

// Puts the stepped poses back on the nodes that render() changed. The flag makes repeated calls
// cheap, so it can be called wherever true poses are needed. Anything written to such a node while
// it shows the blended pose is overwritten here.
void PhysicsModule::restoreTruePoses() {
    if (!interpolated_) {
        return;
    }
    interpolated_ = false;
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (b.drawnInterpolated) {
            b.drawnInterpolated = false;
            if (b.rigidbody != nullptr) {
                writeNode(b.rigidbody->node(), b.currentPosition, b.currentRotation);
            }
        }
    }
}

// Gives the pose render() would draw, without touching the node. A body that is not live answers
// with its node's pose, and a kinematic or uninterpolated one with its last stepped pose.
void PhysicsModule::interpolatedPose(const Rigidbody& rb, glm::vec3& position,
                                     glm::quat& rotation) const {
    const BodyEntry* b = rb.entry_;
    if (b == nullptr || b->state != BodyEntry::State::Live) {
        const WorldPose p = WorldPose::of(rb.node());
        position = p.position;
        rotation = p.rotation;
        return;
    }
    if (b->kinematic || !rb.interpolate) {
        position = b->currentPosition;
        rotation = b->currentRotation;
        return;
    }
    const float alpha = interpolationFactor();
    position = glm::mix(b->previousPosition, b->currentPosition, alpha);
    rotation = glm::slerp(b->previousRotation, b->currentRotation, alpha);
}

// ---- moving things at once ----

void PhysicsModule::teleportBody(Rigidbody& rb, const glm::vec3& position,
                                 const glm::quat& rotation) {
    // A near-zero quaternion is refused as well, since it is about to be normalized.
    if (!finite(position) || !std::isfinite(glm::dot(rotation, rotation)) ||
        glm::dot(rotation, rotation) < 1e-6f) {
        Log::error("PHYSICS: \"" + rb.object().path() + "\": Rigidbody: cannot be placed at " +
                   shown(position) + " (not a finite place)");
        return;
    }
    const glm::quat q = glm::normalize(rotation);
    // Written before the build, so a body that still has to be built starts at the new place. The
    // code after the build then moves one that already existed.
    writeNode(rb.node(), position, q);
    ensureBuilt();
    BodyEntry* b = rb.entry_;
    if (b == nullptr || b->state != BodyEntry::State::Live || !b->inWorld) {
        return;
    }
    const WorldPose pose = WorldPose::of(rb.node());
    const btTransform frame = toBt(pose.position + pose.rotation * b->comLocal, pose.rotation);
    btRigidBody& body = *b->body;
    // For a kinematic body Bullet keeps the old place as the interpolation transform here, and the
    // jump would turn into a huge velocity; setting that transform as well prevents it. The
    // velocity the body had is kept.
    body.setCenterOfMassTransform(frame);
    body.setInterpolationWorldTransform(frame);
    bullet_->world().updateSingleAabb(&body);
    body.activate(true);
    // With both poses equal there is nothing to blend, so the body is not drawn sliding to its new
    // place.
    b->previousPosition = b->currentPosition = pose.position;
    b->previousRotation = b->currentRotation = pose.rotation;
    b->nodePose.position = pose.position;
    b->nodePose.rotation = pose.rotation;
    b->drawnInterpolated = false;
    placeFollowers(*b, true);
}

// Brings the Bullet objects under a moved object to their nodes at once, without waiting for the
// next step. Bodies come first and take their colliders along, so the second loop handles only
// colliders without a body. The first build makes sure that new components have objects to move,
// and the last one rebuilds those whose scale has changed.
void PhysicsModule::objectTeleported(Engine&, SceneObject& object) {
    restoreTruePoses();
    ensureBuilt();
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (b.state == BodyEntry::State::Live && isUnder(b.rigidbody->object(), object)) {
            const WorldPose pose = WorldPose::of(b.rigidbody->node());
            teleportBody(*b.rigidbody, pose.position, pose.rotation);
        }
    }
    for (auto& owned : colliders_) {
        ColliderEntry& e = *owned;
        if (e.state != ColliderEntry::State::Live || e.body != nullptr || !e.object ||
            !isUnder(e.collider->object(), object)) {
            continue;
        }
        const WorldPose pose = WorldPose::of(e.collider->node());
        if (!pose.finite()) {
            continue;
        }
        if (e.kind == ShapeKind::Character) {
            glm::vec3 at = pose.position + pose.rotation * e.collider->center;
            e.object->setWorldTransform(toBt(at, glm::quat(1, 0, 0, 0)));
            e.placed = WorldPose{at};
            e.recoverNext = true;
        } else if (pose.scale == e.placed.scale) {
            e.object->setWorldTransform(toBt(
                pose.position + pose.rotation * (e.collider->center * pose.scale), pose.rotation));
            e.placed = pose;
        } else {
            e.dirty = true;
            pending_ = true;
            continue;
        }
        // Matching transforms, so that the jump is not taken for a movement.
        e.object->setInterpolationWorldTransform(e.object->getWorldTransform());
        bullet_->world().updateSingleAabb(e.object.get());
    }
    ensureBuilt();
}

// Building first lets a character move in the same frame it appeared in. One that is not live
// collides with nothing; a non-finite move leaves it in place and returns the flags it already
// had.
std::uint32_t PhysicsModule::moveCharacter(CharacterController& cc, const glm::vec3& delta) {
    ensureBuilt();
    ColliderEntry* e = cc.entry_;
    if (e == nullptr || e->state != ColliderEntry::State::Live) {
        return kCollidedNone;
    }
    if (!finite(delta)) {
        Log::error("PHYSICS: \"" + cc.object().path() + "\": CharacterController.move " +
                   shown(delta) + " is not a finite move; ignored");
        return cc.collisionFlags();
    }
    return motor_->move(*e, delta);
}

// ---- what components ask ----

btRigidBody* PhysicsModule::bulletBodyOf(Rigidbody& rb) {
    // The build may create the very body asked for. The pointer is good until the component leaves
    // or the world is reset, so callers should ask again and not keep it.
    ensureBuilt();
    BodyEntry* b = rb.entry_;
    return b != nullptr && b->state == BodyEntry::State::Live && b->inWorld ? b->body.get()
                                                                            : nullptr;
}

// Does not build, being const, so it fails for a body that has just joined; the output is then
// left unwritten and the caller needs a fallback.
bool PhysicsModule::centerOfMassOf(const Rigidbody& rb, glm::vec3& out) const {
    const BodyEntry* b = rb.entry_;
    if (b == nullptr || b->state != BodyEntry::State::Live || !b->body) {
        return false;
    }
    out = toGlm(b->body->getCenterOfMassPosition());
    return true;
}

// Answers from the last build: null for a collider on its own and for one whose owner has not been
// looked up yet.
Rigidbody* PhysicsModule::bodyOf(const Collider& collider) const {
    const ColliderEntry* e = collider.entry_;
    return e != nullptr && e->body != nullptr ? e->body->rigidbody : nullptr;
}

bool PhysicsModule::inSimulation(const Collider& collider) const {
    return collider.entry_ != nullptr && collider.entry_->state == ColliderEntry::State::Live;
}

btCollisionShape& PhysicsModule::emptyShape() {
    // One shape shared by the bodies without solids; no entry owns it, so it is not freed with a
    // body.
    static btEmptyShape empty;
    return empty;
}

// ---- queries ----

namespace {

QueryFilter filterFor(const PhysicsLayers& layers, std::optional<LayerMask> mask,
                      QueryTriggers triggers) {
    QueryFilter f;
    // A mask of 0 is kept as it is; the default layers apply only when no mask was given.
    f.layers = mask.value_or(layers.queryDefault());
    f.hitTriggers = triggers == QueryTriggers::useGlobal ? layers.queriesHitTriggers()
                                                         : triggers == QueryTriggers::collide;
    return f;
}

// Scales the direction to length 1, so that a hit's fraction times the distance is in metres
// whatever length the caller passed. The comparisons are negated so that NaN fails them. An
// infinite distance passes here and is cut down by the callers.
bool rayArgs(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             glm::vec3& unit) {
    float len = glm::length(direction);
    if (!finite(origin) || !(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) {
        return false;
    }
    unit = direction / len;
    return true;
}

}  // namespace

bool PhysicsModule::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                            RaycastHit* hit, std::optional<LayerMask> layers,
                            QueryTriggers triggers) {
    glm::vec3 d;
    if (!rayArgs(origin, direction, maxDistance, d)) {
        return false;
    }
    ensureBuilt();
    // Makes an infinite distance usable; otherwise the end point below would not be finite.
    maxDistance = std::min(maxDistance, 1e6f);
    const glm::vec3 to = origin + d * maxDistance;
    ClosestRay cb;
    cb.filter = filterFor(*layers_, layers, triggers);
    ExactRayTest::run(bullet_->world(), toBt(origin), toBt(to), cb);
    if (cb.entry == nullptr) {
        return false;
    }
    if (hit != nullptr) {
        const float f = cb.m_closestHitFraction;
        // The fraction runs along the cut ray: 0.25 of 40 metres gives a distance of 10.
        fillHit(*hit, *cb.entry, origin + (to - origin) * f, toGlm(cb.normal), f * maxDistance);
    }
    return true;
}

// Adds to the list without clearing it and returns how many hits were added.
int PhysicsModule::raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                              float maxDistance, std::vector<RaycastHit>& hits,
                              std::optional<LayerMask> layers, QueryTriggers triggers) {
    glm::vec3 d;
    if (!rayArgs(origin, direction, maxDistance, d)) {
        return 0;
    }
    ensureBuilt();
    maxDistance = std::min(maxDistance, 1e6f);
    const glm::vec3 to = origin + d * maxDistance;
    AllRays cb;
    cb.filter = filterFor(*layers_, layers, triggers);
    ExactRayTest::run(bullet_->world(), toBt(origin), toBt(to), cb);
    // Equal distances are ordered by serial, so the result does not depend on the order in which
    // Bullet visits the objects.
    std::sort(cb.found.begin(), cb.found.end(), [](const auto& a, const auto& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction
                                        : a.entry->serial < b.entry->serial;
    });
    // A ray may cross one collider twice (in and out of a mesh): report it once.
    int count = 0;
    std::vector<std::uint64_t> seen;
    for (const auto& f : cb.found) {
        if (std::find(seen.begin(), seen.end(), f.entry->serial) != seen.end()) {
            continue;
        }
        // The hits are sorted by now, so the one kept for a collider is its nearest.
        seen.push_back(f.entry->serial);
        RaycastHit h;
        fillHit(h, *f.entry, origin + (to - origin) * f.fraction, toGlm(f.normal),
                f.fraction * maxDistance);
        hits.push_back(h);
        ++count;
    }
    return count;
}

// Sweeps a sphere and reports the first contact. The distance is how far the sphere's centre
// travels, not how far away the contact point is: a radius of 1 swept straight at a wall 10 metres
// away gives about 9.
bool PhysicsModule::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                               float maxDistance, RaycastHit* hit, std::optional<LayerMask> layers,
                               QueryTriggers triggers) {
    glm::vec3 d;
    if (!rayArgs(origin, direction, maxDistance, d) || !(radius > 0) || !std::isfinite(radius)) {
        return false;
    }
    ensureBuilt();
    maxDistance = std::min(maxDistance, 1e6f);
    btSphereShape sphere(radius);
    ClosestSweep cb;
    cb.filter = filterFor(*layers_, layers, triggers);
    cb.direction = toBt(d);  // what the sphere starts in or leaves is not a hit
    const glm::vec3 to = origin + d * maxDistance;
    bullet_->world().convexSweepTest(&sphere,
                                     btTransform(btQuaternion::getIdentity(), toBt(origin)),
                                     btTransform(btQuaternion::getIdentity(), toBt(to)), cb);
    if (cb.entry == nullptr) {
        return false;
    }
    if (hit != nullptr) {
        fillHit(*hit, *cb.entry, toGlm(cb.point), toGlm(cb.normal),
                cb.m_closestHitFraction * maxDistance);
    }
    return true;
}

int PhysicsModule::overlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                                 std::optional<LayerMask> layers, QueryTriggers triggers) {
    if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) {
        return 0;
    }
    ensureBuilt();
    btSphereShape sphere(radius);
    // The probe stays out of the world and lives for this one test, so it is not found by other
    // queries and needs no removal.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    Overlaps cb;
    cb.filter = filterFor(*layers_, layers, triggers);
    cb.probe = &probe;
    bullet_->world().contactTest(&probe, cb);
    // Sorting by serial brings repeats of one entry together, which std::unique needs, and yields
    // the joining order.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    int count = 0;
    for (ColliderEntry* e : cb.found) {
        if (e->collider != nullptr) {
            out.push_back(e->collider);
            ++count;
        }
    }
    return count;
}

}  // namespace platform
