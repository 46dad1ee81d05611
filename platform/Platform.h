#pragma once

namespace platform {

class Engine;
class ScriptRunner;

/// Registers every engine-side component type (interface, audio, ads, analytics...). Idempotent.
void registerPlatformTypes();
/// Adds the standard modules to a new engine, in frame order (physics, then the interface, so
/// presses land before the game's updates and see bodies where the simulation has them).
void installPlatformModules(Engine& engine);
/// Adds the play-script commands that need those modules (press, tap, ads, place, expect
/// sound, expect near...).
void installScriptCommands(Engine& engine, ScriptRunner& runner);

}  // namespace platform
