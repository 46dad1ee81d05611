#pragma once

// Internal to platform/packages: what the motorbike and the car share on top of their
// WheelChassis. Game code uses MotorbikeController and CarController.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

class Rigidbody;
class WheelChassis;
struct ChassisWheel;

/// A vehicle component driving a WheelChassis under its object's Rigidbody: the checks that keep
/// a vehicle that cannot be driven parked, one way of saying so, and mounting the chassis.
class ChassisVehicle : public Component {
public:
    ~ChassisVehicle() override;

protected:
    /// `typeName` and `noun` name the vehicle in its messages ("CarController", "car").
    ChassisVehicle(const char* typeName, const char* noun);

    /// The object's Rigidbody when it can carry the chassis on wheels of `wheelRadius` and
    /// `sizesProblem` (the vehicle's own check of its measurements, asked only then) finds
    /// nothing wrong; otherwise one `PACKAGES:` line and nullptr. The body found has its
    /// continuous collision turned on: at top speed a vehicle crosses half a metre in a step,
    /// and a thin wall must still hold it.
    Rigidbody* drivableBody(float wheelRadius, const std::function<std::string()>& sizesProblem);
    /// The one `PACKAGES:` line of a vehicle that stays parked because of `why`.
    void refuse(const std::string& why) const;
    /// Puts the chassis under `body` on `wheels` and starts it, its controls let go.
    void mount(Rigidbody& body, std::vector<ChassisWheel> wheels);
    /// The body the chassis drives while it runs; nullptr while the vehicle is parked.
    Rigidbody* drivenBody();

    std::unique_ptr<WheelChassis> chassis_;

private:
    const char* typeName_;
    const char* noun_;
};

}  // namespace platform
