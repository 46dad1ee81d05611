#pragma once

// Internal to platform/packages: the ray-cast wheel chassis under the motorbike and the cars.
// Game code uses MotorbikeController, CarController and CarAIController instead.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {

class Component;
class PhysicsModule;
class Rigidbody;

/// One wheel: where its axle sits in the vehicle node's frame while the vehicle stands at its
/// ride height, and its radius.
struct ChassisWheel {
    glm::vec3 axle{0};
    float radius = 0.3f;
    bool drives = false;
};

/// How a chassis rides. Speeds in m/s, accelerations in m/s², angles in degrees.
struct ChassisTuning {
    float topSpeed = 20;
    float reverseTopSpeed = 5;
    /// From standstill at full throttle; it fades out toward the top speed.
    float acceleration = 6;
    float reverseAcceleration = 3;
    float brakeDeceleration = 9;
    float handBrakeDeceleration = 5;
    /// Engine braking and rolling resistance with no pedal pressed.
    float coastDeceleration = 1;
    /// Air resistance: a deceleration of airDrag · speed².
    float airDrag = 0.0008f;
    /// How hard the tyres hold sideways; beyond it the vehicle slides.
    float grip = 18;
    /// The share of grip left while the hand brake is on (the tail steps out).
    float handBrakeGrip = 0.4f;
    /// How much tighter the hand brake lets it turn.
    float handBrakeTurn = 1.4f;
    /// The sideways acceleration full steering asks for at speed: what makes steering
    /// speed-sensitive (at walking pace the wheel angle limits the turn instead).
    float turnGrip = 12;
    float maxSteerAngle = 35;
    /// How long the heading takes to follow the steering (a time constant, seconds).
    float steerResponse = 0.06f;
    /// How far a wheel can rise from its ride height, metres.
    float suspensionTravel = 0.2f;
    /// Natural frequency of the springs under the vehicle's weight, and their damping ratio.
    float suspensionFrequency = 2.5f;
    float suspensionDamping = 0.7f;
    /// A two-wheeler: the body is held upright (its lean is only drawn).
    bool keepUpright = false;
    /// Sweep the body's shape along each step's motion: it stops at the first wall in its way
    /// and meets a body in its way (sharing their speed along the blow), so that a fast, short
    /// vehicle never pokes into either (Bullet's own sweep only guards the centre of the
    /// body).
    bool sweepAhead = false;
    /// Friction of the body against what it scrapes; the tyres' grip is apart from it.
    float bodyFriction = 0.1f;
};

/// What the driver asks of the chassis at a step.
struct ChassisControls {
    /// -1..1: forward and backward drive; against the way the vehicle rolls it brakes instead.
    float drive = 0;
    /// 0..1.
    float brake = 0;
    bool handBrake = false;
    /// -1..1, positive to the right.
    float steer = 0;
    /// Scales the forward top speed and acceleration (a boost).
    float topSpeedScale = 1;
    float accelerationScale = 1;
};

/// What the last step found.
struct ChassisState {
    /// The chassis has a body it drives.
    bool live = false;
    int wheelsOnGround = 0;
    /// Along the ground, positive forward.
    float forwardSpeed = 0;
    /// Turning rate about the ground's normal, rad/s, positive to the right.
    float yawRate = 0;
    /// The angle the steered wheels show, degrees.
    float steerAngle = 0;
    glm::vec3 groundNormal{0, 1, 0};
    /// How far each wheel is pushed up from its ride height (negative: hanging), metres.
    std::vector<float> wheelLift;
};

/// A Bullet body on ray-cast wheels with an arcade tyre model: each wheel's spring and damper
/// push at its suspension top; drive, brakes and grip change the velocity along and across the
/// ground at the centre of mass, and steering sets the turning rate, so the body never pitches
/// or rolls from its own tyres. The body's collisions, sweeps and contacts stay Bullet's.
///
/// It steps just before each Bullet step (PhysicsModule::beforeStep), from start() to stop().
/// The same controls at the same steps give the same motion on every run.
class WheelChassis {
public:
    std::vector<ChassisWheel> wheels;
    ChassisTuning tuning;
    ChassisControls controls;

    WheelChassis() = default;
    ~WheelChassis();
    WheelChassis(const WheelChassis&) = delete;
    WheelChassis& operator=(const WheelChassis&) = delete;

    /// Steps `body` from now on (nothing without a physics module).
    void start(Rigidbody& body);
    void stop();
    bool running() const { return token_ != 0; }

    const ChassisState& state() const { return state_; }
    /// The turning rate full steering gives at `speed`.
    float maxYawRate(float speed) const;
    /// The largest wheel angle steering gives at `speed`, degrees.
    float steerAngleAt(float speed) const;
    /// The first solid thing (not the vehicle itself, no trigger) along a ray from a world
    /// point, within `length` metres.
    bool probe(const glm::vec3& origin, const glm::vec3& direction, float length, float& distance,
               glm::vec3& normal) const;

private:
    /// The longest distance between two axles along the vehicle, at least half a metre.
    float wheelbase() const;
    void step(float dt);
    glm::vec3 sweep(const glm::vec3& velocity, float dt) const;

    Ref<Rigidbody> body_;
    PhysicsModule* physics_ = nullptr;
    std::uint64_t token_ = 0;
    ChassisState state_;
};

/// What keeps `body` from carrying a chassis (missing, kinematic, no positive mass), as a
/// clause for a message; empty when it can.
std::string chassisBodyProblem(const Rigidbody* body);

}  // namespace platform
