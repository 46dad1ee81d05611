#pragma once

namespace platform {

class Engine;
class ScriptRunner;

/// The play-script commands about where things are:
///
///     place PATH X Y Z [YAW]              move an object (with its body and agent) at once
///     expect near PATH X Y Z METRES       the object is within METRES of the point
///     expect distance PATH PATH OP METRES compare the distance between two objects
///     expect count NAME OP N              count the active objects with that name
///     expect count tag:TAG OP N           ... or with that tag
///
/// A malformed line (a missing number, an unknown tag or comparison) is an error of the script;
/// a missing object makes `place` an error and an expectation fail.
void installPhysicsScriptCommands(Engine& engine, ScriptRunner& runner);

}  // namespace platform
