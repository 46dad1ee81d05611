#pragma once

namespace platform {

class Engine;
class ScriptRunner;

/// Adds the play-script command that works the on-screen joysticks:
///
///     joystick NAME X Y SECONDS
///
/// holds the enabled joystick that goes by NAME (a GestureJoystick's joystickName, an
/// AxisJoystick's axis name, or its object's name or path) at x, y (each -1..1, y up) for
/// SECONDS as `wait` counts them, over whatever else moves it, then lets go in one more frame, in
/// which a GestureJoystick raises joystick-move-ended. 0 seconds holds it for no frame.
void installJoystickScriptCommand(Engine& engine, ScriptRunner& runner);

}  // namespace platform
