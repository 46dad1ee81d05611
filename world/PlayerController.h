#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AircraftCameraManager;
class AircraftController;
class WeaponController;
}  // namespace platform

namespace game {

/// The player's aircraft controls, on the aircraft: every frame while `Active` is set it flies
/// the aircraft controller from the on-screen flight stick (the axes "PlaneHorizontal" and
/// "PlaneVertical": bank and pitch as the stick stands, the nose following a pull back, turn
/// and throttle), and while the fire button is held it launches the current weapon every frame
/// (the weapon keeps its own rate). The fire button is a hold-to-press control bound to
/// Fire(true) and Fire(false); SwitchCamera and SwitchWeaponButton are buttons.
///
///     {"type": "PlayerController"}   beside the AircraftController and WeaponController
///
/// It takes the aircraft controller and weapon controller of its own object and the scene's
/// aircraft camera manager on creation; without the aircraft controller it does nothing.
class PlayerController : public platform::Component {
public:
    bool Active = true;

    static constexpr const char* kHorizontalAxis = "PlaneHorizontal";
    static constexpr const char* kVerticalAxis = "PlaneVertical";

    void awake() override;
    void update() override;

    /// The fire button: held while `should` is true.
    void Fire(bool should);
    void SwitchCamera();
    void SwitchWeaponButton();

    bool firing() const { return shouldShoot; }

    static void describe(platform::TypeInfo<PlayerController>& t);

private:
    platform::Ref<platform::AircraftController> flight;
    platform::Ref<platform::AircraftCameraManager> View;
    platform::Ref<platform::WeaponController> weaponhandler;
    /// The fire button is held.
    bool shouldShoot = false;
};

}  // namespace game
