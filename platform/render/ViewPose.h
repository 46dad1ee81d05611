#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

/// Where to look from instead of the main camera: a view of the world that is no part of it (a
/// replay's free camera), so moving it changes nothing in play.
struct ViewPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
};

}  // namespace platform
