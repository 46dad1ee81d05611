#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/EngineModule.h"
#include "platform/core/Ref.h"

namespace platform {

class ScreenJoystick;

/// Moves the on-screen joysticks at the start of every frame, after the interface has taken its
/// presses and before the game's updates read them: fingers and the mouse grab and drag them,
/// keys and a controller's sticks stand in on a desktop, and each joystick then reports (a
/// GestureJoystick raises its events). Installed by platform::installPlatformModules after the
/// interface module.
class JoystickModule final : public EngineModule {
public:
    void beginFrame(Engine& engine) override;

    /// The enabled joysticks of active objects, in the order they were enabled.
    std::vector<ScreenJoystick*> joysticks() const;

    /// For play scripts: the enabled joystick that goes by `name` (a GestureJoystick's
    /// joystickName, one of an AxisJoystick's axis names), or else whose object has that name
    /// or path. nullptr with `error` saying why (none, or more than one, named).
    ScreenJoystick* find(std::string_view name, std::string& error) const;

private:
    friend class ScreenJoystick;
    void add(ScreenJoystick& joystick);
    void remove(ScreenJoystick& joystick);

    std::vector<Ref<ScreenJoystick>> joysticks_;
};

}  // namespace platform
