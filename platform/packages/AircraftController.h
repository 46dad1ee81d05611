#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Node;
class Rigidbody;

/// The flight controller of the aircraft kit: an arcade flight model on the aircraft's
/// Rigidbody. The aircraft always flies forward, at `cruiseSpeed` with the throttle centred,
/// up to `maxSpeed` with it full and down to `minSpeed` with it back (it never stalls); climbing
/// costs a little speed and diving gains some.
///
/// Inputs (the game writes them every frame; the controller reads them at each physics step):
/// - `simpleControl`: the axis input is the attitude wanted: `axisInput.x` banks (right
///   positive) up to `maxBank`, `axisInput.y` pitches the nose up (positive) up to `maxPitch`;
///   let go, the aircraft levels out. Cleared, the axis input turns the aircraft at `rollRate`
///   and `pitchRate` and it holds the attitude it was left in, levelling out only slowly.
/// - `turnInput` (-1..1) yaws at up to `turnRate`; a bank turns the aircraft too, as a banked
///   aircraft turns (tan(bank) · g / speed).
/// - `throttleInput` (-1..1) sets the speed wanted (see above).
/// - `directVelocity`: the body flies exactly where the nose points. Cleared, its velocity
///   follows the nose over `velocityResponse` seconds, so it carries a little way out of a turn.
///
/// It keeps `minAltitude` over whatever lies below it (ground, roofs): lower down it lifts its
/// nose and climbs back gently, and it bounces off the ground softly rather than crashing.
/// A `maxAltitude` above 0 is a ceiling in world height.
///
/// The controller flies the body: it takes gravity off it and writes its velocity and spin each
/// step (a kinematic body is moved to the same places instead). Without a Rigidbody it says so
/// in one `PACKAGES:` line and does nothing.
class AircraftController : public Component {
public:
    // ---- inputs ----
    bool simpleControl = true;
    bool directVelocity = false;
    glm::vec2 axisInput{0};
    float turnInput = 0;
    float throttleInput = 0;

    // ---- tuning: m/s, m/s², degrees, degrees per second ----
    float cruiseSpeed = 40;
    float minSpeed = 25;
    float maxSpeed = 70;
    float acceleration = 12;
    float maxBank = 55;
    float maxPitch = 35;
    float rollRate = 100;
    float pitchRate = 60;
    float turnRate = 30;
    /// How fast an advanced-control aircraft levels out with the stick centred.
    float autoLevel = 20;
    /// The speed a straight-up climb would cost (a dive gains it), m/s; a climb at angle a
    /// costs sin(a) of it.
    float climbSpeedChange = 15;
    float velocityResponse = 0.35f;
    float minAltitude = 8;
    float maxAltitude = 0;
    /// Spun about its Z axis faster with the speed.
    Ref<Node> propeller;

    // ---- read-only ----
    float speed = 0;
    /// Height over what lies below, metres; -1 with nothing within 500 m below.
    float altitude = -1;
    /// Degrees: bank (right wing down positive), pitch (nose up positive), heading (0 along +Z,
    /// 90 along +X).
    float bankAngle = 0;
    float pitchAngle = 0;
    float heading = 0;

    void onEnable() override;
    void fixedUpdate() override;
    void update() override;

    static void describe(TypeInfo<AircraftController>& t);

private:
    float groundBelow(Rigidbody& body, const glm::vec3& from, float reach);

    bool reported_ = false;
    bool speedSet_ = false;
    bool badInput_ = false;
    float spin_ = 0;
    glm::quat propellerBase_{1, 0, 0, 0};
    std::vector<RaycastHit> hits_;
};

}  // namespace platform
