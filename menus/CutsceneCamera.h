#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
class Node;
}  // namespace platform

namespace game {

/// Moves a cut-scene camera: it rides along with `follow` at `offset` (in that node's frame),
/// or else drifts through the street at `drift` metres a second, and keeps `lookAt` (plus
/// `lookOffset`, in that node's frame) in the middle of the picture. With `smoothing` it
/// closes on where it should be at that rate (per second) instead of jumping there, as a
/// camera operator would; it starts in place. While the camera `yieldTo` is switched on, this
/// object's own camera is switched off: the other one is drawn over it in any case.
///
///     {"type": "CutsceneCamera", "follow": {"ref": "Cars/Getaway"}, "offset": [1.6, 0.45, 7],
///      "lookAt": {"ref": "Cars/Getaway"}, "lookOffset": [0, 0.9, -3], "smoothing": 6}
class CutsceneCamera : public platform::Component {
public:
    platform::Ref<platform::Node> follow;
    glm::vec3 offset{0};
    glm::vec3 drift{0};
    platform::Ref<platform::Node> lookAt;
    glm::vec3 lookOffset{0};
    float smoothing = 0;
    platform::Ref<platform::Camera> yieldTo;

    static void describe(platform::TypeInfo<CutsceneCamera>& t);

    void start() override;
    void lateUpdate() override;

private:
    void place(float blend);

    glm::vec3 aim_{0};
};

}  // namespace game
