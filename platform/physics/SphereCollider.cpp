/*
 * Describes the sphere's radius on top of the fields of Collider.
 */
#include "platform/physics/SphereCollider.h"

namespace platform {

void SphereCollider::describe(TypeInfo<SphereCollider>& t) {
    t.base<Collider>().field("radius", &SphereCollider::radius);
}

}  // namespace platform
