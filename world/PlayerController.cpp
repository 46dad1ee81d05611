/*
 * Feeds the on-screen stick into the aircraft controller and turns button calls into weapon and
 * camera actions. The references are looked up once in awake. Update overwrites the flight inputs
 * each frame, while Fire only stores a flag that update acts on later; the camera and weapon
 * switches take effect at once.
 */
#include "world/PlayerController.h"

#include "platform/core/Engine.h"
#include "platform/packages/AircraftCameraManager.h"
#include "platform/packages/AircraftController.h"
#include "platform/packages/AxisJoystick.h"
#include "platform/packages/WeaponController.h"

namespace game {

void PlayerController::describe(platform::TypeInfo<PlayerController>& t) {
    t.field("flight", &PlayerController::flight)
        .field("View", &PlayerController::View)
        .field("weaponhandler", &PlayerController::weaponhandler)
        .field("Active", &PlayerController::Active)
        .field("shouldShoot", &PlayerController::shouldShoot)
        .operation("Fire", &PlayerController::Fire)
        .operation("SwitchCamera", &PlayerController::SwitchCamera)
        .operation("SwitchWeaponButton", &PlayerController::SwitchWeaponButton);
}

void PlayerController::awake() {
    flight = getComponent<platform::AircraftController>();
    // The camera manager is searched for in the whole scene, the two controllers only on this
    // object.
    View = engine().world().findObjectOfType<platform::AircraftCameraManager>();
    weaponhandler = getComponent<platform::WeaponController>();
}

void PlayerController::update() {
    platform::AircraftController* aircraft = flight.get();
    // Leaving here also holds fire, though the flag keeps its state and firing resumes if it is
    // still set when Active returns.
    if (aircraft == nullptr || !Active) {
        return;
    }
    aircraft->simpleControl = true;
    const float h = platform::AxisJoystick::axis(kHorizontalAxis);
    const float v = platform::AxisJoystick::axis(kVerticalAxis);
    // The vertical axis is negated for pitch but not for throttle: a reading of 0.5 gives -0.5
    // here and 0.5 there.
    aircraft->axisInput = glm::vec2(h, -v);
    aircraft->directVelocity = false;
    aircraft->turnInput = platform::AxisJoystick::axis(kHorizontalAxis);
    aircraft->throttleInput = platform::AxisJoystick::axis(kVerticalAxis);
    // Launching is requested every frame while the flag is set.
    if (shouldShoot) {
        if (platform::WeaponController* weapons = weaponhandler.get()) {
            weapons->launch();
        }
    }
}

void PlayerController::Fire(bool should) {
    shouldShoot = should;
}

void PlayerController::SwitchCamera() {
    if (platform::AircraftCameraManager* view = View.get()) {
        view->switchCamera();
    }
}

void PlayerController::SwitchWeaponButton() {
    if (platform::WeaponController* weapons = weaponhandler.get()) {
        weapons->switchWeapon();
    }
}

}  // namespace game
