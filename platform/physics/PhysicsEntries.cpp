/*
 * Composes a node's world position, rotation and scale by walking up its parents, and tells
 * whether such a pose is fit for use.
 */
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
    // Squared length of the quaternion: NaN or infinity fails here, and so does one near zero,
    // which could not be normalized or inverted.
    float len = glm::dot(rotation, rotation);
    return std::isfinite(len) && len > 1e-6f;
}

WorldPose WorldPose::of(const Node& node) {
    WorldPose p{node.localPosition(), node.localRotation(), node.localScale()};
    for (const Node* n = node.parent(); n != nullptr; n = n->parent()) {
        const glm::quat& q = n->localRotation();
        // Scale, then turn, then shift: under an unturned parent at 10 with scale 2, a child at 3
        // lands at 16.
        p.position *= n->localScale();
        // An unturned parent (a group at the origin) leaves the rotation as it is.
        if (q.w != 1 || q.x != 0 || q.y != 0 || q.z != 0) {
            p.position = q * p.position;
            p.rotation = q * p.rotation;
        }
        p.position = n->localPosition() + p.position;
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
