#pragma once

// Internal to platform/physics: what the physics module keeps for each component that takes
// part in the simulation. Nothing outside this folder includes it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btTransform.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Ref.h"
#include "platform/physics/PhysicsLayers.h"

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace platform {

class CharacterController;
class Collider;
class MeshShape;
class Node;
class Rigidbody;
struct BodyEntry;
struct ColliderEntry;

/// A pose in world space with the scale the node carries (Bullet shapes take the scale, the
/// Bullet transform the rest).
struct WorldPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};

    bool operator==(const WorldPose&) const = default;
    bool finite() const;

    /// A node's world pose, composed up its parents the way Node composes it.
    static WorldPose of(const Node& node);
    /// Only the world scale (cheaper, for checking that a shape still fits).
    static glm::vec3 scaleOf(const Node& node);
};

/// How a Bullet object moves, for deciding which pairs are worth a narrow-phase test.
enum class Mobility : std::uint8_t { Static, Kinematic, Dynamic };

/// The user pointer of every Bullet object the module makes.
struct ObjectTag {
    enum class Kind : std::uint8_t { Static, Body, Follower, Character };
    Kind kind = Kind::Static;
    Mobility mobility = Mobility::Static;
    bool trigger = false;
    /// Objects with the same owner never pair (a body and the trigger volumes it carries).
    std::uint64_t owner = 0;
    BodyEntry* body = nullptr;          // Body and Follower
    ColliderEntry* collider = nullptr;  // Static, Follower and Character
};

/// The kinds of collider, fixed when a collider joins.
enum class ShapeKind : std::uint8_t { Box, Sphere, Capsule, Mesh, Character };

/// What a collider's Bullet shape was built from: a change in any of it rebuilds the shape.
struct ShapeKey {
    glm::vec3 dims{0};  // box size; sphere radius; capsule or character radius, height
    glm::vec3 center{0};
    glm::vec3 scale{1};
    int axis = 1;
    bool trigger = false;
    bool valid = false;  // holds what something was built (or refused) from
    std::string layer;
    std::string mesh;
};

/// One contact a character's move found, waiting for the next step's contact reports.
struct CharacterTouch {
    std::uint64_t other = 0;  // collider serial
    glm::vec3 point{0};
    glm::vec3 normal{0};
};

struct ColliderEntry {
    enum class State : std::uint8_t { Pending, Live, Rejected, Removed };

    std::uint64_t serial = 0;
    ShapeKind kind = ShapeKind::Box;
    Collider* collider = nullptr;
    CharacterController* character = nullptr;
    Ref<Collider> ref;
    State state = State::Pending;
    /// Needs its owner looked up and its shape and object (re)built.
    bool dirty = true;
    BodyEntry* body = nullptr;

    int layer = 0;
    LayerMask collidesWith = ~0u;
    ShapeKey applied;
    /// The key a rejected shape had, so that it is reported once and retried when it changes.
    ShapeKey rejectedKey;
    bool rejectedPose = false;  // refused for a non-finite place: retried once it is finite
    std::unique_ptr<btCollisionShape> shape;
    std::shared_ptr<const MeshShape> mesh;
    /// Static, follower and character colliders have Bullet objects of their own.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    /// Solid colliders of a body: the place in the body's compound, or -1.
    int childIndex = -1;
    /// Pose relative to the body's Bullet frame (solids and followers).
    btTransform inBody;
    /// Where the static or character object was last put, from its node.
    WorldPose placed;
    /// The parent of the collider's node when it was built: moved under another parent, it
    /// may belong to another body now.
    const Node* parent = nullptr;

    // Character state.
    std::vector<CharacterTouch> touches;
    std::vector<CharacterTouch> lastTouches;
    bool movedSinceStep = false;
    bool recoverNext = true;
};

struct BodyEntry {
    enum class State : std::uint8_t { Pending, Live, Rejected, Removed };

    std::uint64_t serial = 0;
    Rigidbody* rigidbody = nullptr;
    Ref<Rigidbody> ref;
    State state = State::Pending;
    bool dirty = true;
    bool inWorld = false;
    bool announced = false;  // bodyAdded has been raised for this world

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    bool usesCompound = false;  // the body's shape is `compound`, not its one solid's shape
    ObjectTag tag;
    /// Every collider that belongs to the body, in joining order; the solids make its shape,
    /// the followers (triggers, meshes) are objects of their own carried along with it.
    std::vector<ColliderEntry*> members;
    std::vector<ColliderEntry*> solids;
    std::vector<ColliderEntry*> followers;
    /// The centre of mass in the node's frame (world units): the Bullet frame is the node's
    /// frame moved there.
    glm::vec3 comLocal{0};
    LayerMask group = 0;

    // The Rigidbody's fields as last handed to Bullet.
    float mass = 1;
    float drag = 0;
    float angularDrag = 0;
    bool useGravity = true;
    bool kinematic = false;
    bool ccd = false;
    glm::vec3 velocity{0};
    glm::vec3 angularVelocity{0};
    glm::vec3 linearFactor{1};
    glm::vec3 angularFactor{1};
    glm::vec3 centerOfMass{0};
    bool automaticCenterOfMass = true;
    glm::vec3 velocityBeforeStep{0};

    // Node poses of the last two steps (for drawing between them) and what was last written to
    // the node or read from it.
    glm::vec3 previousPosition{0}, currentPosition{0};
    glm::quat previousRotation{1, 0, 0, 0}, currentRotation{1, 0, 0, 0};
    WorldPose nodePose;
    /// The body's basis when its rotation was last read, and that rotation: a body that did not
    /// turn in a step keeps its basis bit for bit and is not converted again.
    btMatrix3x3 readBasis{0, 0, 0, 0, 0, 0, 0, 0, 0};
    glm::quat readRotation{1, 0, 0, 0};
    bool hasMovePosition = false, hasMoveRotation = false;
    glm::vec3 movePosition{0};
    glm::quat moveRotation{1, 0, 0, 0};
    bool drawnInterpolated = false;
};

}  // namespace platform
