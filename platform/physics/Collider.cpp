/*
 * Ties a collider component to the physics module: enabling and disabling it are passed on there,
 * and questions about its body or presence are answered there after ensureBuilt(). Without an
 * entry or a module, the body is found by searching the scene hierarchy.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/CharacterController.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void Collider::describe(TypeInfo<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("layer", &Collider::layer)
        .field("center", &Collider::center);
}

void Collider::onEnable() {
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->colliderEnabled(*this);
    }
}

void Collider::onDisable() {
    if (entry_ == nullptr) {
        return;
    }
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->colliderDisabled(*this);
    }
}

Rigidbody* Collider::attachedRigidbody() const {
    if (entry_ != nullptr) {
        if (PhysicsModule* m = PhysicsModule::find()) {
            m->ensureBuilt();
            return m->bodyOf(*this);
        }
    }
    // A character belongs to no body, even when placed below one.
    if (dynamic_cast<const CharacterController*>(this) != nullptr) {
        return nullptr;
    }
    // Not in the simulation: the body it would join.
    for (const SceneObject* o = &object(); o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            // A disabled or dying body is passed over, and the search goes on upward.
            if (rb != nullptr && rb->enabled() && !rb->destroyRequested()) {
                return rb;
            }
        }
    }
    return nullptr;
}

SceneObject& Collider::owner() const {
    // Colliders that share a body therefore share an owner; one without a body is owned by its own
    // object.
    Rigidbody* rb = attachedRigidbody();
    return rb != nullptr ? rb->object() : object();
}

bool Collider::inSimulation() const {
    if (entry_ == nullptr) {
        return false;
    }
    PhysicsModule* m = PhysicsModule::find();
    if (m == nullptr) {
        return false;
    }
    m->ensureBuilt();
    return m->inSimulation(*this);
}

}  // namespace platform
