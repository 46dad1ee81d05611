/*
 * Rotation and aiming helpers: lookRotation() builds an orientation from a direction, turnToward()
 * blends a node toward it, and aimPoint() picks a world point on a target.
 */
#include "world/Facing.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

std::optional<glm::quat> lookRotation(const glm::vec3& direction, const glm::vec3& up) {
    // The limit is on the squared length, so directions shorter than about 1e-6 are refused before
    // normalize would divide by almost zero. `up` has no such check and must not be zero.
    if (glm::dot(direction, direction) < 1e-12f) {
        return std::nullopt;
    }
    const glm::vec3 forward = glm::normalize(direction);
    glm::vec3 upHint = glm::normalize(up);
    if (std::abs(glm::dot(forward, upHint)) > 0.9999f) {
        // Straight up or down: any up across the forward axis will do.
        upHint = std::abs(forward.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(0, 0, 1);
    }
    // The order of the cross product matters: up (0, 1, 0) with forward (0, 0, 1) gives right (1,
    // 0, 0).
    const glm::vec3 right = glm::normalize(glm::cross(upHint, forward));
    const glm::vec3 realUp = glm::cross(forward, right);
    return glm::normalize(glm::quat_cast(glm::mat3(right, realUp, forward)));
}

void turnToward(platform::Node& node, const glm::vec3& point, float factor) {
    const std::optional<glm::quat> look = lookRotation(point - node.position());
    if (!look) {
        return;
    }
    node.setRotation(glm::slerp(node.rotation(), *look, std::clamp(factor, 0.0f, 1.0f)));
}

glm::vec3 aimPoint(const platform::SceneObject& target) {
    if (const auto* collider = target.getComponent<platform::Collider>()) {
        // The collider's centre is in local space; w = 1 makes the matrix apply its translation
        // too.
        return glm::vec3(target.node().worldMatrix() * glm::vec4(collider->center, 1));
    }
    return target.node().position() + glm::vec3(0, 1, 0);
}

}  // namespace game
