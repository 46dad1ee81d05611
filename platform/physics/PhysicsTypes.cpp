/*
 * Enters the physics components and the two enumerations they use into the shared TypeRegistry
 * under their text names. The whole block runs under one call_once, so repeated calls add nothing
 * twice and a concurrent caller waits until the first has finished.
 */
#include "platform/physics/PhysicsTypes.h"

#include <mutex>

#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

void registerPhysicsTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        // ShapeFactory casts the axis to int and reads 0 as X, 1 as Y and 2 as Z.
        r.enumeration<CapsuleAxis>("CapsuleAxis", {{"X", 0}, {"Y", 1}, {"Z", 2}});
        r.enumeration<ForceMode>(
            "ForceMode",
            {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});
        r.add<Collider>("Collider");
        r.add<BoxCollider>("BoxCollider");
        r.add<SphereCollider>("SphereCollider");
        r.add<CapsuleCollider>("CapsuleCollider");
        r.add<MeshCollider>("MeshCollider");
        r.add<CharacterController>("CharacterController");
        r.add<Rigidbody>("Rigidbody");
    });
}

}  // namespace platform
