#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class AircraftWeapon;

/// The weapon controller of the aircraft kit: `launch()` fires the current weapon (at its own
/// rate, however often it is called: the game calls it every frame the fire button is held),
/// `switchWeapon()` makes the next weapon current, round the list.
///
/// `weapons` lists the aircraft's weapons; left empty, they are the AircraftWeapon components
/// of its object and children, in order. The bullets carry this object as their shooter.
///
///     {"type": "WeaponController", "weapons": [{"ref": "Plane/Weapons/Guns"},
///      {"ref": "Plane/Weapons/Rockets"}]}
///
/// With no weapon, launch and switchWeapon say so in one `PACKAGES:` line and do nothing.
class WeaponController : public Component {
public:
    std::vector<Ref<AircraftWeapon>> weapons;
    int currentWeapon = 0;

    void launch();
    void switchWeapon();
    /// The current weapon, or nullptr with none.
    AircraftWeapon* current();

    void awake() override;

    static void describe(TypeInfo<WeaponController>& t);

private:
    void gather();
    bool reported_ = false;
};

}  // namespace platform
