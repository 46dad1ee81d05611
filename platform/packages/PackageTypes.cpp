/*
 * Fills the shared type registry with the joystick, minimap, vehicle and aircraft components, plus
 * two enumerations, each under a text name. All of it happens inside one guarded block, so the
 * first call does the work and later calls return without touching the registry.
 */
#include "platform/packages/PackageTypes.h"

#include <mutex>

#include "platform/core/TypeRegistry.h"
#include "platform/packages/AircraftCameraManager.h"
#include "platform/packages/AircraftController.h"
#include "platform/packages/AircraftDamage.h"
#include "platform/packages/AircraftDeathHook.h"
#include "platform/packages/AircraftWeapon.h"
#include "platform/packages/AxisJoystick.h"
#include "platform/packages/CarAIController.h"
#include "platform/packages/CarController.h"
#include "platform/packages/CockpitIndicator.h"
#include "platform/packages/GestureJoystick.h"
#include "platform/packages/Minimap.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/packages/ProjectileOwner.h"
#include "platform/packages/ScreenJoystick.h"
#include "platform/packages/WeaponController.h"

namespace platform {

void registerPackageTypes() {
    static std::once_flag once;
    // Callers on other threads wait here until the first one has finished, so nobody returns to a
    // half-filled table. If the block throws, the flag stays unset and the next call runs it again
    // from the top.
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        r.enumeration<JoystickGamepadStick>("JoystickGamepadStick",
                                            {{"None", 0}, {"Left", 1}, {"Right", 2}});
        r.enumeration<MinimapShape>("MinimapShape", {{"Circle", 0}, {"RoundedSquare", 1}});
        // Scene data picks a component by this string, as in {"type": "MinimapMarker"}, so
        // renaming one here breaks the scenes that use it.
        r.add<ScreenJoystick>("ScreenJoystick");
        r.add<AxisJoystick>("AxisJoystick");
        r.add<GestureJoystick>("GestureJoystick");
        r.add<MinimapMarker>("MinimapMarker");
        r.add<Minimap>("Minimap");
        // The vehicles. GameSetup finds the AI drivers by this name.
        r.add<MotorbikeController>("MotorbikeController");
        r.add<CarController>("CarController");
        r.add<CarAIController>("CarAIController");
        // The aircraft kit.
        r.add<AircraftController>("AircraftController");
        r.add<AircraftWeapon>("AircraftWeapon");
        r.add<WeaponController>("WeaponController");
        r.add<ProjectileOwner>("ProjectileOwner");
        r.add<AircraftDamage>("AircraftDamage");
        r.add<AircraftDeathHook>("AircraftDeathHook");
        r.add<AircraftCameraManager>("AircraftCameraManager");
        r.add<CockpitIndicator>("CockpitIndicator");
    });
}

}  // namespace platform
