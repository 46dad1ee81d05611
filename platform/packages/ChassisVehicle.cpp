/*
 * Gates and starts the chassis for the vehicles built on it. A vehicle asks drivableBody() for its
 * body, then hands its wheels to mount(); a failed check ends in refuse(), which only logs, so the
 * caller must return without mounting.
 */
#include "platform/packages/ChassisVehicle.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/packages/WheelChassis.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

ChassisVehicle::ChassisVehicle(const char* typeName, const char* noun)
    : chassis_(std::make_unique<WheelChassis>()), typeName_(typeName), noun_(noun) {}

// Defined here because the header only forward-declares WheelChassis, and the unique_ptr needs the
// complete type to delete it.
ChassisVehicle::~ChassisVehicle() = default;

Rigidbody* ChassisVehicle::drivableBody(float wheelRadius,
                                        const std::function<std::string()>& sizesProblem) {
    Rigidbody* body = getComponent<Rigidbody>();
    std::string why = chassisBodyProblem(body);
    if (why.empty()) {
        if (!(std::isfinite(wheelRadius) && wheelRadius > 0)) {
            why = "wheelRadius must be above 0";
        } else {
            why = sizesProblem();
        }
    }
    if (!why.empty()) {
        refuse(why);
        return nullptr;
    }
    body->continuousCollision = true;
    return body;
}

void ChassisVehicle::refuse(const std::string& why) const {
    Log::error("PACKAGES: \"" + object().path() + "\": " + typeName_ + ": " + why + "; the " +
               noun_ + " stays parked");
}

void ChassisVehicle::mount(Rigidbody& body, std::vector<ChassisWheel> wheels) {
    chassis_->wheels = std::move(wheels);
    // Clears controls left from an earlier run before the chassis starts again.
    chassis_->controls = {};
    chassis_->start(body);
}

Rigidbody* ChassisVehicle::drivenBody() {
    return chassis_->running() ? getComponent<Rigidbody>() : nullptr;
}

}  // namespace platform
