#pragma once

#include <glm/glm.hpp>

#include "platform/physics/Collider.h"

namespace platform {

/// A box of `size` (full edge lengths, before the node's scale) around `center`.
///
///     {"type": "BoxCollider", "size": [2, 1.5, 4.5]}
class BoxCollider : public Collider {
public:
    glm::vec3 size{1, 1, 1};

    static void describe(TypeInfo<BoxCollider>& t);
};

}  // namespace platform
