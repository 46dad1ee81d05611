/*
 * Registers `mesh` for serialization on top of the fields Collider describes.
 */
#include "platform/physics/MeshCollider.h"

namespace platform {

void MeshCollider::describe(TypeInfo<MeshCollider>& t) {
    t.base<Collider>().field("mesh", &MeshCollider::mesh);
}

}  // namespace platform
