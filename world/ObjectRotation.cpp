#include "world/ObjectRotation.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"

namespace game {

void ObjectRotation::describe(platform::TypeInfo<ObjectRotation>& t) {
    t.field("speed", &ObjectRotation::speed)
        .field("x", &ObjectRotation::x)
        .field("y", &ObjectRotation::y)
        .field("z", &ObjectRotation::z)
        .field("canMove", &ObjectRotation::canMove);
}

void ObjectRotation::update() {
    if (!canMove || !(x || y || z)) {
        return;
    }
    const float step = glm::radians(speed * engine().time().deltaTime());
    if (!std::isfinite(step) || step == 0) {
        return;
    }
    // One local axis at a time, as quaternions: a turn about Y alone leaves an upright
    // rotation's X and Z parts exactly zero, so nothing builds up into a tilt.
    glm::quat q = node().localRotation();
    if (x) {
        q = q * glm::angleAxis(step, glm::vec3(1, 0, 0));
    }
    if (y) {
        q = q * glm::angleAxis(step, glm::vec3(0, 1, 0));
    }
    if (z) {
        q = q * glm::angleAxis(step, glm::vec3(0, 0, 1));
    }
    node().setLocalRotation(q);
}

}  // namespace game
