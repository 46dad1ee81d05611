/*
 * Turns the rider's inputs into orders for a wheel chassis and poses the bike's model from what
 * comes back. onEnable() checks the body, remembers the model's resting rotations and mounts two
 * wheels. After that fixedUpdate() smooths the steering, runs the nitro tank and fills the chassis
 * controls, while update() reads the chassis state and the body's velocity to refresh the
 * read-outs, the lean and the wheel spin. The two meet in the chassis and in fields such as
 * `boosting`, and fixedUpdate() does nothing unless the chassis is running.
 */
#include "platform/packages/MotorbikeController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/packages/WheelChassis.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;
// A share of the full tank. With the default 12 s refill, an empty tank needs 0.15 * 12 = 1.8 s
// before the boost can start again.
constexpr float kNitroRestart = 0.15f;

bool finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Closes a fixed share of the gap per unit of time, so two half steps land where one whole step
// does and the result does not depend on frame rate. At rate 8 and a 1/60 s frame it covers about
// 12.5% of the gap.
float follow(float value, float target, float rate, float dt) {
    return value + (target - value) * (1 - std::exp(-rate * dt));
}

}  // namespace

MotorbikeController::MotorbikeController() : ChassisVehicle("MotorbikeController", "bike") {}

// Inputs and read-outs are listed beside the tuning, so they can be reached by field name as well.
void MotorbikeController::describe(TypeInfo<MotorbikeController>& t) {
    t.field("forwardThrottle", &MotorbikeController::forwardThrottle)
        .field("reverseThrottle", &MotorbikeController::reverseThrottle)
        .field("steeringAmount", &MotorbikeController::steeringAmount)
        .field("handBrake", &MotorbikeController::handBrake)
        .field("shift", &MotorbikeController::shift)
        .field("topSpeed", &MotorbikeController::topSpeed)
        .field("reverseTopSpeed", &MotorbikeController::reverseTopSpeed)
        .field("acceleration", &MotorbikeController::acceleration)
        .field("reverseAcceleration", &MotorbikeController::reverseAcceleration)
        .field("brakeDeceleration", &MotorbikeController::brakeDeceleration)
        .field("handBrakeDeceleration", &MotorbikeController::handBrakeDeceleration)
        .field("coastDeceleration", &MotorbikeController::coastDeceleration)
        .field("grip", &MotorbikeController::grip)
        .field("turnGrip", &MotorbikeController::turnGrip)
        .field("maxSteerAngle", &MotorbikeController::maxSteerAngle)
        .field("steeringSpeed", &MotorbikeController::steeringSpeed)
        .field("maxLean", &MotorbikeController::maxLean)
        .field("leanSpeed", &MotorbikeController::leanSpeed)
        .field("nitroTopSpeed", &MotorbikeController::nitroTopSpeed)
        .field("nitroAcceleration", &MotorbikeController::nitroAcceleration)
        .field("nitroSeconds", &MotorbikeController::nitroSeconds)
        .field("nitroRefillSeconds", &MotorbikeController::nitroRefillSeconds)
        .field("frontAxle", &MotorbikeController::frontAxle)
        .field("rearAxle", &MotorbikeController::rearAxle)
        .field("wheelRadius", &MotorbikeController::wheelRadius)
        .field("suspensionTravel", &MotorbikeController::suspensionTravel)
        .field("leanNode", &MotorbikeController::leanNode)
        .field("frontWheel", &MotorbikeController::frontWheel)
        .field("rearWheel", &MotorbikeController::rearWheel)
        .field("handlebar", &MotorbikeController::handlebar)
        .field("speed", &MotorbikeController::speed)
        .field("speedKmh", &MotorbikeController::speedKmh)
        .field("isGrounded", &MotorbikeController::isGrounded)
        .field("nitro", &MotorbikeController::nitro)
        .field("boosting", &MotorbikeController::boosting)
        .field("leanAngle", &MotorbikeController::leanAngle)
        .field("steerAngle", &MotorbikeController::steerAngle);
}

void MotorbikeController::onEnable() {
    Rigidbody* body = drivableBody(wheelRadius, [this]() -> std::string {
        // The finite test has to stand beside the order test: a NaN z makes `<=` false and would
        // pass as a valid layout. An empty string means the axles are fine.
        if (!finite(frontAxle) || !finite(rearAxle) || frontAxle.z <= rearAxle.z) {
            return "frontAxle must lie ahead of rearAxle (along +Z)";
        }
        return {};
    });
    if (body == nullptr) {
        return;
    }
    applyTuning();
    // update() builds each pose from these resting rotations instead of from the last frame's, so
    // turns do not pile up and the model's authored tilt is kept.
    if (Node* n = leanNode.get()) {
        leanBase_ = n->localRotation();
    }
    if (Node* n = frontWheel.get()) {
        frontBase_ = n->localRotation();
    }
    if (Node* n = rearWheel.get()) {
        rearBase_ = n->localRotation();
    }
    if (Node* n = handlebar.get()) {
        barBase_ = n->localRotation();
    }
    mount(*body,
          {ChassisWheel{frontAxle, wheelRadius, false}, ChassisWheel{rearAxle, wheelRadius, true}});
}

void MotorbikeController::onDisable() {
    chassis_->stop();
    isGrounded = false;
}

// Runs at enabling and again at every physics step, so a tuning field changed during the ride
// takes effect at the next step. The values written as literals here are fixed for this bike and
// have no field.
void MotorbikeController::applyTuning() {
    ChassisTuning& t = chassis_->tuning;
    t.topSpeed = topSpeed;
    t.reverseTopSpeed = reverseTopSpeed;
    t.acceleration = acceleration;
    t.reverseAcceleration = reverseAcceleration;
    t.brakeDeceleration = brakeDeceleration;
    t.handBrakeDeceleration = handBrakeDeceleration;
    t.coastDeceleration = coastDeceleration;
    t.grip = grip;
    t.handBrakeGrip = 0.45f;
    t.handBrakeTurn = 1.5f;
    t.turnGrip = turnGrip;
    t.maxSteerAngle = maxSteerAngle;
    t.suspensionTravel = suspensionTravel;
    t.suspensionFrequency = 2.8f;
    t.suspensionDamping = 0.75f;
    t.keepUpright = true;
    t.sweepAhead = true;
    t.bodyFriction = 0;
}

// A NaN or infinite input is overwritten with 0 in the game's own field, but a value merely out of
// range is left there and only the returned copy is clamped: a throttle of 3 stays 3 and reads as
// 1. The three inputs share `complained_`, so one bike logs this once at most.
float MotorbikeController::input(float& value, float low, float high, const char* name) {
    if (!std::isfinite(value)) {
        if (!complained_) {
            complained_ = true;
            Log::error("PACKAGES: \"" + object().path() + "\": MotorbikeController: " + name +
                       " is not a number; taken as 0");
        }
        value = 0;
    }
    return std::clamp(value, low, high);
}

void MotorbikeController::fixedUpdate() {
    if (!chassis_->running()) {
        return;
    }
    const float dt = engine().time().fixedDeltaTime();
    applyTuning();
    const float forwardIn = input(forwardThrottle, 0, 1, "forwardThrottle");
    const float reverseIn = input(reverseThrottle, 0, 1, "reverseThrottle");
    const float steerIn = input(steeringAmount, -1, 1, "steeringAmount");

    // Keys and touch buttons jump between 0 and full lock; the bars swing over instead.
    const float rate = std::max(steeringSpeed, 0.1f) * dt;
    // True when the input asks for less lock than there is now, or for the other side. At the
    // default speed and a 0.02 s step the bars move 0.1 outward but 0.15 on the way back, so from
    // 0.5 with no input they go to 0.35.
    const bool centring = std::abs(steerIn) < std::abs(steer_) || steerIn * steer_ < 0;
    steer_ += std::clamp(steerIn - steer_, -rate * (centring ? 1.5f : 1.0f),
                         rate * (centring ? 1.5f : 1.0f));

    // An emptied tank lights up again only once it holds a little: no boost flickering on and
    // off while the button stays held.
    boosting = shift && forwardIn > 0 && (boosting ? nitro > 0 : nitro >= kNitroRestart);
    if (boosting) {
        // The floor of 0.1 s keeps a zero or negative setting from dividing by zero or filling the
        // tank while it burns. By default a full tank lasts 3 s.
        nitro = std::max(0.0f, nitro - dt / std::max(nitroSeconds, 0.1f));
    } else {
        nitro = std::min(1.0f, nitro + dt / std::max(nitroRefillSeconds, 0.1f));
    }

    ChassisControls& c = chassis_->controls;
    // Both pedals at once brake; either alone drives its way (and brakes against the roll).
    c.drive = forwardIn - reverseIn;
    // The smaller pedal becomes the brake and the difference the drive: throttle 1 with reverse
    // 0.4 gives drive 0.6 and brake 0.4.
    c.brake = std::min(forwardIn, reverseIn);
    c.handBrake = handBrake;
    c.steer = steer_;
    // Nitro may only add, so a nitro speed below the normal one counts as a scale of 1. The
    // defaults give 36 / 30 = 1.2 for speed and 13 / 8.5, about 1.53, for pull. The test for a
    // positive base avoids dividing by zero.
    c.topSpeedScale = boosting && topSpeed > 0 ? std::max(nitroTopSpeed / topSpeed, 1.0f) : 1.0f;
    c.accelerationScale =
        boosting && acceleration > 0 ? std::max(nitroAcceleration / acceleration, 1.0f) : 1.0f;
}

void MotorbikeController::update() {
    Rigidbody* body = drivenBody();
    if (body == nullptr) {
        return;
    }
    const float dt = engine().time().deltaTime();
    const ChassisState& s = chassis_->state();
    speed = glm::dot(body->velocity, node().forward());
    speedKmh = std::abs(speed) * 3.6f;
    isGrounded = s.wheelsOnGround > 0;
    steerAngle = s.steerAngle;

    // The lean that balances the turn: tan(lean) = sideways acceleration / g.
    float wanted = 0;
    if (isGrounded) {
        // At 20 m/s and a yaw rate of 0.3 rad/s this is atan(6 / 9.81), about 31 degrees. In the
        // air the target stays 0, so the model eases upright.
        wanted = std::atan2(s.forwardSpeed * s.yawRate, 9.81f) * 180 / kPi;
    }
    // A negative limit would hand std::clamp a lower bound above its upper one, which is
    // undefined.
    const float limit = std::max(maxLean, 0.0f);
    wanted = std::clamp(wanted, -limit, limit);
    leanAngle = follow(leanAngle, wanted, std::max(leanSpeed, 0.1f), dt);
    if (Node* n = leanNode.get()) {
        // Negated because a positive turn about +Z tips the top toward -X, while a positive
        // leanAngle has to tip it toward +X.
        n->setLocalRotation(leanBase_ * glm::angleAxis(-leanAngle * kPi / 180, glm::vec3(0, 0, 1)));
    }

    const float radius = std::max(wheelRadius, 0.01f);
    // Speed over radius is the roll in radians per second: 10 m/s on a 0.31 m wheel gives about
    // 32. Wrapping at a full turn leaves the picture unchanged and keeps the angle small, so float
    // precision does not fade on a long ride.
    frontSpin_ = std::fmod(frontSpin_ + speed / radius * dt, kTwoPi);
    rearSpin_ = std::fmod(rearSpin_ + speed / radius * dt, kTwoPi);
    const glm::quat steerTurn = glm::angleAxis(steerAngle * kPi / 180, glm::vec3(0, 1, 0));
    if (Node* n = frontWheel.get()) {
        // A wheel hung under the bars turns with them already.
        Node* bars = handlebar.get();
        const bool carried = bars != nullptr && n->isChildOf(*bars);
        // Order matters: steering stands left of the spin, so the axle swings with the bars and
        // the wheel rolls about the swung axle. Swapped, the steering axis would tumble with the
        // wheel.
        n->setLocalRotation(frontBase_ * (carried ? glm::quat(1, 0, 0, 0) : steerTurn) *
                            glm::angleAxis(frontSpin_, glm::vec3(1, 0, 0)));
    }
    if (Node* n = rearWheel.get()) {
        n->setLocalRotation(rearBase_ * glm::angleAxis(rearSpin_, glm::vec3(1, 0, 0)));
    }
    if (Node* n = handlebar.get()) {
        n->setLocalRotation(barBase_ * steerTurn);
    }
}

}  // namespace platform
