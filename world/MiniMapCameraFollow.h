#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// The minimap's overhead camera rig: every frame it hangs straight above `target` at the fixed
/// world height `height` (the rider's own height does not move it), and with `rotataion` it
/// takes the target's Euler angles, all three, so the map turns with the rider.
///
/// Copying a rider's angles onto a camera that must look down would tip it level, looking along
/// the street; so this goes on a rig object and the Camera sits on a child turned 90 degrees
/// about X, looking down. Turning the rig by the rider's yaw then turns the map (the rider's
/// heading stays up on the map); the bike's body never tips, so its pitch and roll stay near
/// zero and the child keeps looking down.
///
///     {"name": "MinimapRig", "components": [{"type": "MiniMapCameraFollow", "height": 60,
///        "rotataion": true, "target": {"ref": "Player"},
///        "player": [{"ref": "Riders/Rider1"}, {"ref": "Riders/Rider2"}]}],
///      "children": [{"name": "MinimapCamera", "rotation": [90, 0, 0], "components": [
///        {"type": "Camera", "orthographic": true, "orthographicSize": 45}]}]}
///
/// On creation, when `PlayerSelection.SelectCount` (the chosen rider) is an index into `player`,
/// that rider becomes the target; otherwise the scene's `target` stays. In a window it is drawn
/// by the target's drawn pose, as the chase camera is (see FollowCameraModule).
class MiniMapCameraFollow : public platform::Component {
public:
    platform::Ref<platform::Node> target;
    /// The rig's world height, metres.
    float height = 50;
    /// Take the target's orientation (the name is the game's own).
    bool rotataion = false;
    /// One node per selectable rider, in the order of the rider numbers.
    std::vector<platform::Ref<platform::Node>> player;

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void placeForDrawing();
    void restoreTruePose();

    static void describe(platform::TypeInfo<MiniMapCameraFollow>& t);

private:
    void follow(const glm::vec3& position, const glm::quat& rotation);

    glm::vec3 truePosition_{0};
    glm::quat trueRotation_{1, 0, 0, 0};
    bool followed_ = false;
    bool drawn_ = false;
};

}  // namespace game
