/*
 * Places and turns a cut-scene camera once per frame, after the ordinary updates. start and
 * lateUpdate both go through place, which moves the node first and then aims from the new
 * position. The aim point is kept between frames in aim_, so position and aim each close on their
 * own target by the same blend.
 */
#include "menus/CutsceneCamera.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace game {

void CutsceneCamera::describe(platform::TypeInfo<CutsceneCamera>& t) {
    t.field("follow", &CutsceneCamera::follow)
        .field("offset", &CutsceneCamera::offset)
        .field("drift", &CutsceneCamera::drift)
        .field("lookAt", &CutsceneCamera::lookAt)
        .field("lookOffset", &CutsceneCamera::lookOffset)
        .field("smoothing", &CutsceneCamera::smoothing)
        .field("yieldTo", &CutsceneCamera::yieldTo);
}

void CutsceneCamera::start() {
    aim_ = node().position() + node().forward();
    place(1);
}

void CutsceneCamera::lateUpdate() {
    // With smoothing 6, a 1/60 second frame closes about 9.5% of the gap and a 1/30 second frame
    // about 18.1%, the same as two of the shorter ones.
    const float dt = engine().time().deltaTime();
    // The same closing rate whatever the frame rate.
    place(smoothing > 0 ? 1 - std::exp(-smoothing * dt) : 1);
    if (platform::Camera* other = yieldTo.get()) {
        if (auto* own = getComponent<platform::Camera>()) {
            own->setEnabled(!other->enabled());
        }
    }
}

void CutsceneCamera::place(float blend) {
    platform::Node& self = node();
    glm::vec3 at = self.position();
    if (platform::Node* f = follow.get()) {
        at += (f->transformPoint(offset) - at) * blend;
    } else {
        at += drift * engine().time().deltaTime();
    }
    self.setPosition(at);
    if (platform::Node* target = lookAt.get()) {
        aim_ += (target->transformPoint(lookOffset) - aim_) * blend;
    } else {
        // Without a target the aim stays straight ahead, so the camera keeps its direction while
        // it moves.
        aim_ = at + self.forward();
    }
    // An aim point on top of the camera gives no direction to look in, so the old rotation stays.
    if (glm::length(aim_ - at) > 1e-4f) {
        self.lookAt(aim_);
    }
}

}  // namespace game
