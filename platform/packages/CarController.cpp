/*
 * Turns a car's pedals, steering and tuning into the controls of a wheel chassis, and poses the
 * wheel nodes from what the chassis reports back. Enabling checks the measurements, places four
 * axles and mounts the chassis; while it is not running, the fixed step and the frame update both
 * return early. The fixed step writes tuning and controls, and the frame update reads the state.
 * Wheel order is shared by every per-wheel array: front left, front right, rear left, rear right,
 * so an index below 2 means a front wheel.
 */
#include "platform/packages/CarController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/packages/WheelChassis.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

constexpr float kPi = 3.14159265358979f;

bool positive(float v) {
    return std::isfinite(v) && v > 0;
}

// Clamping alone would let a NaN through, as its comparisons all fail; infinities also become 0
// rather than the nearest limit.
float clampedInput(float v, float low, float high) {
    return std::isfinite(v) ? std::clamp(v, low, high) : 0.0f;
}

}  // namespace

CarController::CarController() : ChassisVehicle("CarController", "car") {}

void CarController::describe(TypeInfo<CarController>& t) {
    t.field("throttle", &CarController::throttle)
        .field("brake", &CarController::brake)
        .field("steering", &CarController::steering)
        .field("handBrake", &CarController::handBrake)
        .field("topSpeed", &CarController::topSpeed)
        .field("reverseTopSpeed", &CarController::reverseTopSpeed)
        .field("acceleration", &CarController::acceleration)
        .field("reverseAcceleration", &CarController::reverseAcceleration)
        .field("brakeDeceleration", &CarController::brakeDeceleration)
        .field("grip", &CarController::grip)
        .field("turnGrip", &CarController::turnGrip)
        .field("maxSteerAngle", &CarController::maxSteerAngle)
        .field("steeringSpeed", &CarController::steeringSpeed)
        .field("wheelRadius", &CarController::wheelRadius)
        .field("wheelbase", &CarController::wheelbase)
        .field("track", &CarController::track)
        .field("axleHeight", &CarController::axleHeight)
        .field("suspensionTravel", &CarController::suspensionTravel)
        .field("wheelFL", &CarController::wheelFL)
        .field("wheelFR", &CarController::wheelFR)
        .field("wheelRL", &CarController::wheelRL)
        .field("wheelRR", &CarController::wheelRR)
        .field("speed", &CarController::speed)
        .field("isGrounded", &CarController::isGrounded);
}

std::string CarController::sizesProblem() const {
    const int given = (wheelFL ? 1 : 0) + (wheelFR ? 1 : 0) + (wheelRL ? 1 : 0) + (wheelRR ? 1 : 0);
    if (given != 0 && given != 4) {
        return "only " + std::to_string(given) +
               " of its wheel nodes are set (give wheelFL, wheelFR, wheelRL and wheelRR, or none)";
    }
    // The measurements matter only without wheel nodes, since onEnable() replaces the axles
    // computed from them with the nodes' own places.
    if (given == 0 && (!positive(wheelbase) || !positive(track) || !std::isfinite(axleHeight))) {
        return "wheelbase and track must be above 0";
    }
    return {};
}

void CarController::onEnable() {
    Rigidbody* body = drivableBody(wheelRadius, [this] { return sizesProblem(); });
    if (body == nullptr) {
        return;
    }
    const Ref<Node>* nodes[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
    // Centred on the car's pivot: with the default sizes the front left axle is at (-0.79, 0.36,
    // 1.42) and the rear right at (0.79, 0.36, -1.42).
    std::array<glm::vec3, 4> axles = {glm::vec3(-track / 2, axleHeight, wheelbase / 2),
                                      glm::vec3(track / 2, axleHeight, wheelbase / 2),
                                      glm::vec3(-track / 2, axleHeight, -wheelbase / 2),
                                      glm::vec3(track / 2, axleHeight, -wheelbase / 2)};
    for (int i = 0; i < 4; ++i) {
        if (Node* n = nodes[i]->get()) {
            // Measured in the car's own space, whatever parents lie between. The local pose is
            // kept as the rest pose that update() builds on, so spin and lift do not pile up on
            // the node.
            axles[i] = node().inverseTransformPoint(n->position());
            base_[i] = n->localRotation();
            baseAt_[i] = n->localPosition();
        }
    }
    // Compared side by side, and level counts as wrong too. Returning here comes before mount(),
    // so the chassis is not started.
    if (axles[0].z <= axles[2].z || axles[1].z <= axles[3].z) {
        refuse("the front wheels must lie ahead of the rear ones (along +Z)");
        return;
    }
    // Foremost axle plus a wheel radius, 1.42 + 0.36 = 1.78 by default. The AI driver starts its
    // obstacle ray just beyond this.
    reach_ = std::max(axles[0].z, axles[1].z) + wheelRadius;
    std::vector<ChassisWheel> wheels;
    for (int i = 0; i < 4; ++i) {
        wheels.push_back(ChassisWheel{axles[i], wheelRadius, i >= 2});
    }
    // Set before mount() starts the chassis; mount() itself replaces just the wheels and controls.
    applyTuning();
    mount(*body, std::move(wheels));
}

void CarController::onDisable() {
    chassis_->stop();
    // Cleared by hand because update() no longer writes it once the chassis has stopped.
    isGrounded = false;
}

bool CarController::live() const {
    return chassis_->running();
}

float CarController::maxYawRate(float s) const {
    return chassis_->maxYawRate(s);
}

bool CarController::probe(const glm::vec3& origin, const glm::vec3& direction, float length,
                          float& distance, glm::vec3& normal) const {
    return chassis_->probe(origin, direction, length, distance, normal);
}

// Runs on every driven fixed step as well as on enabling, so a tuning field changed during play
// reaches the chassis without re-enabling the car.
void CarController::applyTuning() {
    ChassisTuning& t = chassis_->tuning;
    t.topSpeed = topSpeed;
    t.reverseTopSpeed = reverseTopSpeed;
    t.acceleration = acceleration;
    t.reverseAcceleration = reverseAcceleration;
    t.brakeDeceleration = brakeDeceleration;
    t.handBrakeDeceleration = brakeDeceleration * 0.6f;
    t.coastDeceleration = 0.8f;
    t.grip = grip;
    t.handBrakeGrip = 0.5f;
    t.handBrakeTurn = 1.3f;
    t.turnGrip = turnGrip;
    t.maxSteerAngle = maxSteerAngle;
    t.steerResponse = 0.1f;
    t.suspensionTravel = suspensionTravel;
    t.suspensionFrequency = 2.2f;
    t.suspensionDamping = 0.8f;
    t.keepUpright = false;
}

void CarController::fixedUpdate() {
    if (!chassis_->running()) {
        return;
    }
    // The flag is not cleared again, so a bad input is logged once per component rather than every
    // step.
    if (!complained_ &&
        (!std::isfinite(throttle) || !std::isfinite(brake) || !std::isfinite(steering))) {
        complained_ = true;
        Log::error("PACKAGES: \"" + object().path() +
                   "\": CarController: an input is not a number; taken as 0");
    }
    const float dt = engine().time().fixedDeltaTime();
    applyTuning();
    const float steerIn = clampedInput(steering, -1, 1);
    // The largest steering change in one step: at 4 per second and a 0.02 s step it is 0.08, so
    // centre to full lock takes about a quarter of a second. The floor keeps the rate positive, as
    // a clamp with crossed limits is undefined.
    const float rate = std::max(steeringSpeed, 0.1f) * dt;
    steer_ += std::clamp(steerIn - steer_, -rate, rate);
    ChassisControls& c = chassis_->controls;
    c.drive = clampedInput(throttle, -1, 1);
    c.brake = clampedInput(brake, 0, 1);
    c.handBrake = handBrake;
    c.steer = steer_;
}

void CarController::update() {
    Rigidbody* body = drivenBody();
    if (body == nullptr) {
        return;
    }
    const float dt = engine().time().deltaTime();
    const ChassisState& s = chassis_->state();
    // Projected on the heading, so sideways sliding adds nothing and rolling backward is negative.
    speed = glm::dot(body->velocity, node().forward());
    isGrounded = s.wheelsOnGround > 0;
    const Ref<Node>* nodes[4] = {&wheelFL, &wheelFR, &wheelRL, &wheelRR};
    const float radius = std::max(wheelRadius, 0.01f);
    const glm::quat steerTurn = glm::angleAxis(s.steerAngle * kPi / 180, glm::vec3(0, 1, 0));
    for (std::size_t i = 0; i < 4; ++i) {
        Node* n = nodes[i]->get();
        if (n == nullptr) {
            continue;
        }
        // Distance rolled over radius gives radians: 9 m/s on 0.36 m wheels is 25 radians per
        // second. Wrapping at a full turn keeps the float precise on long drives.
        spin_[i] = std::fmod(spin_[i] + speed / radius * dt, 2 * kPi);
        const glm::quat spin = glm::angleAxis(spin_[i], glm::vec3(1, 0, 0));
        // The rightmost rotation applies first: the wheel rolls about its axle, then steering
        // swings that axle. Swapped, the steering axis would tumble with the roll.
        n->setLocalRotation(base_[i] * (i < 2 ? steerTurn * spin : spin));
        if (i < s.wheelLift.size()) {
            n->setLocalPosition(baseAt_[i] + glm::vec3(0, s.wheelLift[i], 0));
        }
    }
}

}  // namespace platform
