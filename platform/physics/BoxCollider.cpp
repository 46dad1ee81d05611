/*
 * Registers the box's `size` field after the base collider's fields.
 */
#include "platform/physics/BoxCollider.h"

namespace platform {

void BoxCollider::describe(TypeInfo<BoxCollider>& t) {
    t.base<Collider>().field("size", &BoxCollider::size);
}

}  // namespace platform
