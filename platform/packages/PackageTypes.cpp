#include "platform/packages/PackageTypes.h"

#include <mutex>

#include "platform/core/TypeRegistry.h"
#include "platform/packages/AxisJoystick.h"
#include "platform/packages/GestureJoystick.h"
#include "platform/packages/Minimap.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/packages/ScreenJoystick.h"

namespace platform {

void registerPackageTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        r.enumeration<JoystickGamepadStick>("JoystickGamepadStick",
                                            {{"None", 0}, {"Left", 1}, {"Right", 2}});
        r.enumeration<MinimapShape>("MinimapShape", {{"Circle", 0}, {"RoundedSquare", 1}});
        r.add<ScreenJoystick>("ScreenJoystick");
        r.add<AxisJoystick>("AxisJoystick");
        r.add<GestureJoystick>("GestureJoystick");
        r.add<MinimapMarker>("MinimapMarker");
        r.add<Minimap>("Minimap");
    });
}

}  // namespace platform
