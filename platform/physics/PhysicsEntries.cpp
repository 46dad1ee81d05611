#include "platform/physics/PhysicsEntries.h"

#include <cmath>

#include "platform/core/Node.h"

namespace platform {

bool WorldPose::finite() const {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(position[i]) || !std::isfinite(scale[i])) {
            return false;
        }
    }
    float len = glm::dot(rotation, rotation);
    return std::isfinite(len) && len > 1e-6f;
}

WorldPose WorldPose::of(const Node& node) {
    WorldPose p{node.localPosition(), node.localRotation(), node.localScale()};
    for (const Node* n = node.parent(); n != nullptr; n = n->parent()) {
        p.position = n->localPosition() + n->localRotation() * (n->localScale() * p.position);
        p.rotation = n->localRotation() * p.rotation;
        p.scale *= n->localScale();
    }
    return p;
}

glm::vec3 WorldPose::scaleOf(const Node& node) {
    glm::vec3 s = node.localScale();
    for (const Node* n = node.parent(); n != nullptr; n = n->parent()) {
        s *= n->localScale();
    }
    return s;
}

}  // namespace platform
