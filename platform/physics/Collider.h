#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/physics/LayerName.h"

namespace platform {

class Rigidbody;
struct ColliderEntry;

/// The shape of a physical object. A collider on an object (or on a child of an object) with a
/// Rigidbody belongs to that body; a collider with no body above it is static scenery. A trigger
/// collider reports what enters, stays in and leaves it and stops nothing.
///
/// `layer` names one of the physics layers of content/physics/layers.json; the layer matrix there
/// says which layers collide with which and which ones ray queries see by default.
///
/// The collider is in the simulation while it is enabled and its object is active; it leaves at
/// once when either stops. Sizes are scaled by the node's world scale. A shape that cannot be
/// simulated (a zero or negative size, a non-finite place) is reported once with a `PHYSICS:`
/// line and left out until it is fixed.
class Collider : public Component {
public:
    bool isTrigger = false;
    LayerName layer;
    /// Offset of the shape from the node's pivot, in the node's local space.
    glm::vec3 center{0, 0, 0};

    /// The body this collider belongs to: the nearest enabled Rigidbody on its object or above
    /// it, or nullptr for static scenery (and for character capsules).
    Rigidbody* attachedRigidbody() const;
    /// The owner rule: the object of attachedRigidbody(), or this collider's own object. Contact
    /// and ray reports name this object as "the other object"; trigger receivers apply it to the
    /// collider they are given.
    SceneObject& owner() const;
    /// Whether the collider is in the physics world right now (enabled, active, valid).
    bool inSimulation() const;

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<Collider>& t);

private:
    friend class PhysicsModule;
    ColliderEntry* entry_ = nullptr;
};

}  // namespace platform
