#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/packages/ChassisVehicle.h"

namespace platform {

class Node;

/// A car of the car-physics package: a Rigidbody (dynamic, with the car's colliders) on four
/// ray-cast wheels, driven by its inputs. A CarAIController on the same object drives it; with
/// nothing pressing its pedals it stands still where it is.
///
/// The wheels' places come from the four wheel nodes when all are given (the model's WheelFL,
/// WheelFR, WheelRL, WheelRR children), or else from `wheelbase`, `track` and `axleHeight`. The
/// nodes also spin as the car rolls, and the front ones turn with the steering.
///
///     {"type": "Rigidbody", "mass": 1200},
///     {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
///     {"type": "CarController", "wheelFL": {"ref": "Taxi/Model/WheelFL"}, ...},
///     {"type": "CarAIController", "path": {"ref": "Routes/Ring"}, "enabled": false}
///
/// Without a dynamic Rigidbody of positive mass, with only some of the wheel nodes, or with
/// sizes that cannot be, it says so in one `PACKAGES:` line and stays parked.
class CarController : public ChassisVehicle {
public:
    // ---- inputs ----
    /// -1..1: forward and backward drive; against the way the car rolls it brakes.
    float throttle = 0;
    /// 0..1.
    float brake = 0;
    /// -1..1, positive to the right.
    float steering = 0;
    bool handBrake = false;

    // ---- tuning: speeds in m/s, accelerations in m/s², angles in degrees ----
    float topSpeed = 22;
    float reverseTopSpeed = 6;
    float acceleration = 6;
    float reverseAcceleration = 3;
    float brakeDeceleration = 9;
    float grip = 14;
    float turnGrip = 8;
    float maxSteerAngle = 35;
    /// Full lock per second.
    float steeringSpeed = 4;
    float wheelRadius = 0.36f;
    float wheelbase = 2.84f;
    float track = 1.58f;
    float axleHeight = 0.36f;
    float suspensionTravel = 0.2f;
    Ref<Node> wheelFL;
    Ref<Node> wheelFR;
    Ref<Node> wheelRL;
    Ref<Node> wheelRR;

    // ---- read-only ----
    /// Along the car's heading, m/s (negative backing up).
    float speed = 0;
    bool isGrounded = false;

    CarController();

    void onEnable() override;
    void onDisable() override;
    void fixedUpdate() override;
    void update() override;

    /// The chassis turning rate full steering gives at `speed` (for a driver's steering).
    float maxYawRate(float speed) const;
    /// The first solid thing along a ray from a world point, leaving out the car itself.
    bool probe(const glm::vec3& origin, const glm::vec3& direction, float length, float& distance,
               glm::vec3& normal) const;
    /// Whether the car is simulated (it has what it needs and is enabled).
    bool live() const;
    /// Half the car's length from its pivot to its front wheels' reach, metres.
    float frontReach() const { return reach_; }

    static void describe(TypeInfo<CarController>& t);

private:
    std::string sizesProblem() const;
    void applyTuning();

    float steer_ = 0;
    float reach_ = 2;
    bool complained_ = false;
    std::array<float, 4> spin_{};
    std::array<glm::quat, 4> base_{};
    std::array<glm::vec3, 4> baseAt_{};
};

}  // namespace platform
