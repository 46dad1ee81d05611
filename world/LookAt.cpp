/*
 * Turns its node toward another object's position each frame, with a range limit that depends on
 * the tag of its root.
 */
#include "world/LookAt.h"

#include <glm/glm.hpp>

#include "platform/core/SceneObject.h"

namespace game {

void LookAt::describe(platform::TypeInfo<LookAt>& t) {
    t.field("player", &LookAt::player).field("lookAtDsiatnce", &LookAt::lookAtDsiatnce);
}

void LookAt::update() {
    platform::SceneObject* aim = player.get();
    if (aim == nullptr) {
        return;
    }
    const glm::vec3 at = aim->node().position();
    // At exactly lookAtDsiatnce the rig already keeps its rotation.
    if (object().root().compareTag("Player") &&
        !(glm::distance(node().position(), at) < lookAtDsiatnce)) {
        return;
    }
    node().lookAt(at);
}

}  // namespace game
