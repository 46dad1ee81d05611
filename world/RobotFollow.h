#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class CharacterController;
}

namespace game {

/// Flies the player's robot beside the rider: every frame it moves the robot's character
/// capsule to its place in the rider's frame (`offset`: right, up and ahead of the rider's
/// pivot, turned with the rider's heading), carried along by the rider's own motion and easing
/// into place at `catchUp` per second. Moving as a character is what lets RobotPlay wreck the
/// enemy cars the robot runs into. Held up by a wall or a lamp post further than
/// `teleportDistance` from its place, it hops there (a drone's dash), so it never gets left
/// behind in a street.
///
/// It faces where it would shoot: the nearest live target on the minimap (an "Enemy" whose
/// health has not run out) within `aimRange` metres and `aimAngle` degrees of the rider's
/// heading, and otherwise straight down the rider's heading; its muzzles are its children, so
/// the volleys of the fire button go where it looks.
///
///     {"type": "RobotFollow", "rider": {"ref": "Player"}, "offset": [1.2, 0.7, 1.2]}
class RobotFollow : public platform::Component {
public:
    /// What it flies beside: the rider's vehicle.
    platform::Ref<platform::Node> rider;
    /// Metres right, up and ahead of the rider's pivot.
    glm::vec3 offset{1.2f, 0.7f, 1.2f};
    /// How fast it eases into its place, per second.
    float catchUp = 8;
    /// Further than this from its place (metres), it hops there.
    float teleportDistance = 6;
    /// Metres: targets further away are not aimed at.
    float aimRange = 45;
    /// Degrees either side of the rider's heading that it aims within.
    float aimAngle = 40;
    /// How fast it turns to a new aim, per second.
    float turnRate = 12;
    /// Metres above its pivot that its rounds leave from (its gun's muzzle); it aims from there.
    float aimHeight = 0;

    // ---- read-only ----
    /// What it aims at now; empty while it looks ahead.
    platform::Ref<platform::SceneObject> aimTarget;

    void start() override;
    void update() override;

    static void describe(platform::TypeInfo<RobotFollow>& t);

private:
    void follow(float dt);
    void aim(float dt);
    glm::vec3 wantedPosition() const;
    void hop(const glm::vec3& to);

    platform::Ref<platform::CharacterController> capsule_;
    glm::vec3 lastRider_{0};
    bool started_ = false;
};

}  // namespace game
