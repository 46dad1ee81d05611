#pragma once

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/packages/ChassisVehicle.h"

namespace platform {

class Node;

/// The rider's motorbike: a Rigidbody (dynamic, with the bike's colliders) on two ray-cast
/// wheels, driven by five inputs that the game's controls write whenever they like and that
/// the bike reads at each physics step.
///
/// It rides like an arcade street bike: it pulls hard from a standstill and fades toward its
/// top speed; steering is sharp at walking pace and asks for no more sideways grip than the
/// tyres have at speed (so the turn widens as it goes faster); the body never tips over, only
/// the lean node leans into the turn; with no pedal it rolls out and then stands still. The
/// controller turns on the body's continuous collision, so at top speed it stops at a thin wall
/// instead of passing it.
///
/// `shift` is the nitro: held with the throttle it raises the top speed to `nitroTopSpeed` and
/// the pull to `nitroAcceleration` while the tank lasts (`nitroSeconds` of boost); the tank
/// fills again over `nitroRefillSeconds` when the boost is off.
///
///     {"type": "Rigidbody", "mass": 220, "angularDrag": 0},
///     {"type": "BoxCollider", "size": [0.5, 0.8, 2.0], "center": [0, 0.75, 0]},
///     {"type": "MotorbikeController", "leanNode": {"ref": "Bike/Model"},
///      "frontWheel": {"ref": "Bike/Model/WheelFront"}, "rearWheel": {"ref":
///      "Bike/Model/WheelRear"}}
///
/// Without a dynamic Rigidbody of positive mass, or with wheels that cannot be (a radius not
/// above 0, the front axle not ahead of the rear), it says so in one `PACKAGES:` line and
/// stays parked.
class MotorbikeController : public ChassisVehicle {
public:
    // ---- inputs, written by the game ----
    /// 0..1.
    float forwardThrottle = 0;
    /// 0..1: brakes while rolling forward, then backs up.
    float reverseThrottle = 0;
    /// -1..1, positive to the right.
    float steeringAmount = 0;
    /// The rear brake: slows the bike and lets its tail slide round a tight turn.
    bool handBrake = false;
    /// The nitro (see above).
    bool shift = false;

    // ---- tuning: speeds in m/s, accelerations in m/s², angles in degrees ----
    float topSpeed = 30;
    float reverseTopSpeed = 5;
    float acceleration = 8.5f;
    float reverseAcceleration = 3;
    float brakeDeceleration = 11;
    float handBrakeDeceleration = 5;
    float coastDeceleration = 1.2f;
    float grip = 20;
    float turnGrip = 13;
    float maxSteerAngle = 35;
    /// How fast the steering follows its input, full lock per second (it centres faster).
    float steeringSpeed = 5;
    float maxLean = 40;
    /// How fast the drawn lean follows the turn, per second.
    float leanSpeed = 8;
    float nitroTopSpeed = 36;
    float nitroAcceleration = 13;
    float nitroSeconds = 3;
    float nitroRefillSeconds = 12;
    /// Where the axles sit in the bike's frame when it stands on its wheels, and their radius.
    glm::vec3 frontAxle{0, 0.31f, 0.72f};
    glm::vec3 rearAxle{0, 0.31f, -0.70f};
    float wheelRadius = 0.31f;
    float suspensionTravel = 0.15f;

    // ---- the model's moving parts (any may be left out) ----
    /// Turned about its forward axis by the lean.
    Ref<Node> leanNode;
    /// Spun about their X axis as the bike rolls; the front one and the bars turn with the
    /// steering.
    Ref<Node> frontWheel;
    Ref<Node> rearWheel;
    Ref<Node> handlebar;

    // ---- read-only: what the HUD and the bot read ----
    /// Along the bike's heading, m/s (negative backing up).
    float speed = 0;
    /// The same in km/h, always positive.
    float speedKmh = 0;
    bool isGrounded = false;
    /// The nitro tank, 0..1, and whether the boost is on.
    float nitro = 1;
    bool boosting = false;
    /// The drawn lean, degrees, positive to the right.
    float leanAngle = 0;
    /// The front wheel's angle, degrees, positive to the right.
    float steerAngle = 0;

    MotorbikeController();

    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;

    static void describe(TypeInfo<MotorbikeController>& t);

private:
    void applyTuning();
    float input(float& value, float low, float high, const char* name);

    float steer_ = 0;
    float frontSpin_ = 0;
    float rearSpin_ = 0;
    bool complained_ = false;
    glm::quat leanBase_{1, 0, 0, 0};
    glm::quat frontBase_{1, 0, 0, 0};
    glm::quat rearBase_{1, 0, 0, 0};
    glm::quat barBase_{1, 0, 0, 0};
};

}  // namespace platform
