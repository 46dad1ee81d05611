#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

/// The shape of a physical object. A collider on an object (or on a child of an object) with a
/// Rigidbody belongs to that body; a collider with no body above it is static scenery. A trigger
/// collider reports what enters, stays in and leaves it and stops nothing.
///
/// `layer` names one of the physics layers of content/physics/layers.json; the layer matrix there
/// says which layers collide with which and which ones ray queries see by default.
class Collider : public Component {
public:
    bool isTrigger = false;
    std::string layer = "Default";
    /// Offset of the shape from the node's pivot, in the node's local space.
    glm::vec3 center{0, 0, 0};

    static void describe(TypeInfo<Collider>& t);
};

}  // namespace platform
