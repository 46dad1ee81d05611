#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/EngineModule.h"
#include "platform/core/Signal.h"
#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RaycastHit.h"

class btCollisionShape;
class btDiscreteDynamicsWorld;
class btRigidBody;

namespace platform {

class BulletWorld;
class CharacterController;
class CharacterMotor;
class Collider;
class ContactTracker;
class Engine;
class MeshShapeCache;
class Rigidbody;
class SceneObject;
class ShapeFactory;
struct BodyEntry;
struct ColliderEntry;

/// Owns the Bullet simulation and steps it at the engine's fixed step. Components hold settings
/// and a handle into it: a Rigidbody, Collider or CharacterController joins when it is enabled
/// on an active object and leaves the world at once when it is disabled, deactivated or
/// destroyed. What joins is built at the next step or query, in the order things joined.
///
/// Each fixed step (after the components' fixedUpdate):
///   1. build what joined; hand Bullet what game code changed: body fields, forces, the nodes
///      of kinematic bodies, static colliders and characters that were moved;
///   2. `beforeStep`, the Bullet step of 0.02 s, the nodes of dynamic bodies take their poses,
///      `afterStep`;
///   3. contact and trigger calls, in a stable order: every exit, then every enter, then every
///      stay, each by the order in which the two colliders joined, the earlier one's side
///      first. They run after Bullet is done, never inside it, so a receiver may destroy or
///      deactivate anything. A collider that leaves (deactivated, disabled, destroyed) sends
///      its exits at that moment, while both sides still exist.
/// The same inputs give the same poses on every run: the world is made fresh for each scene,
/// things enter it in joining order and nothing iterates by address.
///
/// Drawing between steps: nodes always hold the true physics pose for game code and headless
/// runs. Just before the window draws, the nodes of dynamic bodies with `interpolate` on are set
/// to a pose blended between the last two steps by how far time has run past the last step;
/// the true poses are put back first thing in the next frame. So 50 steps a second look smooth
/// at any frame rate, at the price of drawing bodies one step late.
///
/// For other platform packages (vehicles, drivers): the Bullet world, each body's btRigidBody
/// (Rigidbody::bulletBody) and signals around each step and around bodies and worlds coming and
/// going. Game code uses the Physics facade and the components.
class PhysicsModule final : public EngineModule {
public:
    static constexpr float kFixedStep = 0.02f;

    explicit PhysicsModule(Engine& engine);
    ~PhysicsModule() override;
    PhysicsModule(const PhysicsModule&) = delete;
    PhysicsModule& operator=(const PhysicsModule&) = delete;

    /// The module of the running engine, or nullptr.
    static PhysicsModule* find();

    // ---- queries (see Physics) ----
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 RaycastHit* hit, std::optional<LayerMask> layers = {},
                 QueryTriggers triggers = QueryTriggers::useGlobal);
    /// Appends the hits to `hits`, nearest first; returns how many.
    int raycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                   std::vector<RaycastHit>& hits, std::optional<LayerMask> layers = {},
                   QueryTriggers triggers = QueryTriggers::useGlobal);
    bool sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                    float maxDistance, RaycastHit* hit, std::optional<LayerMask> layers = {},
                    QueryTriggers triggers = QueryTriggers::useGlobal);
    int overlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& out,
                      std::optional<LayerMask> layers = {},
                      QueryTriggers triggers = QueryTriggers::useGlobal);

    const PhysicsLayers& layers() const { return *layers_; }
    glm::vec3 gravity() const { return gravity_; }
    void setGravity(const glm::vec3& gravity);
    /// Physics steps taken since the module was made.
    std::uint64_t stepCount() const { return steps_; }
    /// How far scaled time has run past the last step, as a fraction of a step.
    float interpolationFactor() const;

    // ---- for other platform packages ----
    /// The Bullet world of the current scene (made anew by every scene load).
    btDiscreteDynamicsWorld& dynamicsWorld();
    /// Raised with the step length just before and just after each Bullet step.
    Signal<float> beforeStep;
    Signal<float> afterStep;
    /// A body's btRigidBody has entered the world / is about to leave it for good (its
    /// Rigidbody left the simulation, or the world is being replaced).
    Signal<Rigidbody&> bodyAdded;
    Signal<Rigidbody&> bodyRemoving;
    /// A new world is ready / the current one is about to be freed: whatever a package put in
    /// it (actions, constraints) must come out now.
    Signal<> worldCreated;
    Signal<> worldDestroying;

    // ---- EngineModule ----
    void beginFrame(Engine& engine) override;
    void fixedStep(Engine& engine) override;
    void render(Engine& engine) override;
    void afterDrawing(Engine& engine) override;
    void sceneLoaded(Engine& engine) override;
    void objectTeleported(Engine& engine, SceneObject& object) override;

    // ---- for the physics components ----
    void colliderEnabled(Collider& collider);
    void colliderDisabled(Collider& collider);
    void bodyEnabled(Rigidbody& body);
    void bodyDisabled(Rigidbody& body);
    /// Builds whatever joined since the last step or query.
    void ensureBuilt();
    btRigidBody* bulletBodyOf(Rigidbody& body);
    /// Places a body (and its node) at once.
    void teleportBody(Rigidbody& body, const glm::vec3& position, const glm::quat& rotation);
    std::uint32_t moveCharacter(CharacterController& character, const glm::vec3& delta);
    /// The body's node pose between the last two steps, by interpolationFactor().
    void interpolatedPose(const Rigidbody& body, glm::vec3& position, glm::quat& rotation) const;
    /// Where the centre of mass of a body in the simulation is, in world space.
    bool centerOfMassOf(const Rigidbody& body, glm::vec3& out) const;
    /// The owner rule for a collider in the simulation (nullptr for one that is not).
    Rigidbody* bodyOf(const Collider& collider) const;
    bool inSimulation(const Collider& collider) const;

private:
    friend class CharacterMotor;
    friend class ContactTracker;

    void resetWorld();
    void buildPending();
    void resolveCollider(ColliderEntry& entry);
    void detachFromBody(ColliderEntry& entry);
    void buildOwnObject(ColliderEntry& entry);
    void destroyOwnObject(ColliderEntry& entry);
    void rebuildBody(BodyEntry& body);
    void takeBodyOut(BodyEntry& body);
    void applyBodySettings(BodyEntry& body);
    bool buildShape(ColliderEntry& entry, const glm::vec3& scale);
    void syncBeforeStep(float dt);
    void syncAfterStep();
    void placeFollowers(BodyEntry& body, bool teleport);
    void restoreTruePoses();
    void reject(ColliderEntry& entry, const std::string& why, const glm::vec3& scale);
    static btCollisionShape& emptyShape();
    void compact();
    ColliderEntry* entryOf(std::uint64_t serial) const;

    Engine& engine_;
    std::shared_ptr<const PhysicsLayers> layers_;
    std::unique_ptr<MeshShapeCache> meshes_;
    std::unique_ptr<ShapeFactory> shapes_;
    std::unique_ptr<BulletWorld> bullet_;
    std::unique_ptr<ContactTracker> contacts_;
    std::unique_ptr<CharacterMotor> motor_;
    // In joining order (serials grow); removed entries wait for the next compaction.
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::uint64_t nextSerial_ = 1;
    bool pending_ = false;
    bool removedAny_ = false;
    bool interpolated_ = false;
    glm::vec3 gravity_{0, -9.81f, 0};
    std::uint64_t steps_ = 0;
};

}  // namespace platform
