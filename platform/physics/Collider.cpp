#include "platform/physics/Collider.h"

namespace platform {

void Collider::describe(TypeInfo<Collider>& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("layer", &Collider::layer)
        .field("center", &Collider::center);
}

}  // namespace platform
