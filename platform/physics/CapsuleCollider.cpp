/*
 * Registers the capsule's radius, whole height and axis by name, after the fields taken from
 * Collider.
 */
#include "platform/physics/CapsuleCollider.h"

namespace platform {

void CapsuleCollider::describe(TypeInfo<CapsuleCollider>& t) {
    t.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

}  // namespace platform
