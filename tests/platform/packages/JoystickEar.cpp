/*
 * A component that records what the on-screen joysticks report, for tests to check afterwards.
 * Move and end events arrive through two subscriptions and meet in hear, which logs them and
 * updates the fields; the flight axes are polled in update instead.
 */
#include "JoystickEar.h"

#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/packages/AxisJoystick.h"

namespace test {

void JoystickEar::onEnable() {
    // The handlers capture this object, so they must be removed in onDisable, before it can go
    // away.
    moved_ = platform::GestureJoystick::subscribeMoved(
        [this](const std::string& name, glm::vec2 axis) { hear(false, name, axis); });
    ended_ = platform::GestureJoystick::subscribeMoveEnded(
        [this](const std::string& name, glm::vec2 axis) { hear(true, name, axis); });
}

void JoystickEar::onDisable() {
    platform::GestureJoystick::unsubscribeMoved(moved_);
    platform::GestureJoystick::unsubscribeMoveEnded(ended_);
}

void JoystickEar::update() {
    planeH = platform::AxisJoystick::axis("PlaneHorizontal");
    planeV = platform::AxisJoystick::axis("PlaneVertical");
}

void JoystickEar::hear(bool ended, const std::string& name, glm::vec2 axis) {
    // The log grows until a test clears it; the frame number tells events of one frame from those
    // of the next.
    heard.push_back({ended, name, axis, engine().time().frameCount()});
    (ended ? ends : moves) += 1;
    lastName = name;
    lastX = axis.x;
    lastY = axis.y;
    // The last fields follow whichever stick spoke latest, these just the chosen one.
    if (name == listenTo) {
        followedX = axis.x;
        followedY = axis.y;
    }
}

void JoystickEar::describe(platform::TypeInfo<JoystickEar>& t) {
    t.field("listenTo", &JoystickEar::listenTo)
        .field("moves", &JoystickEar::moves)
        .field("ends", &JoystickEar::ends)
        .field("lastName", &JoystickEar::lastName)
        .field("lastX", &JoystickEar::lastX)
        .field("lastY", &JoystickEar::lastY)
        .field("followedX", &JoystickEar::followedX)
        .field("followedY", &JoystickEar::followedY)
        .field("planeH", &JoystickEar::planeH)
        .field("planeV", &JoystickEar::planeV);
}

void registerPackageTestTypes() {
    platform::registerPlatformTypes();
    platform::TypeRegistry::instance().add<JoystickEar>("JoystickEar");
}

}  // namespace test
