#pragma once

#include <functional>
#include <string>

#include "platform/core/Ref.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class SceneObject;

/// One entry of a button's click list: a registered operation of a component on a target
/// object, with the argument it is called with. Scene files write it as
///   {"target": {"ref": "MainCamera"}, "component": "GameSetup", "operation": "btn_Play",
///    "argument": 5}
/// where the argument is optional and may be an int, a number, a bool, a string or
/// {"ref": "Some/Object"} (or null, for an operation that takes an object). A binding that
/// cannot be called as written refuses the whole scene file.
class ButtonBinding {
public:
    Ref<SceneObject> target;
    std::string component;
    std::string operation;
    /// Already of the kind the operation takes (an int written for a float is stored as one).
    Arg argument;
    /// A binding made in code may call a function instead; it is kept when an object is copied
    /// but never written to a file.
    std::function<void()> callback;

    ButtonBinding() = default;
    ButtonBinding(Ref<SceneObject> target, std::string component, std::string operation,
                  Arg argument = {});
    static ButtonBinding fromCallback(std::function<void()> fn);

    /// Whether the binding can be called: a known component type with that operation, an
    /// argument of the kind it takes, and (with `checkTarget`) a live target holding such a
    /// component. `error` says what is wrong, as a clause ("names an unknown component type").
    bool check(std::string& error, bool checkTarget = true) const;

    /// Calls the operation on the target's first component of that type. Returns false with
    /// `error` set when it could not be called (target gone, component missing...); a fault
    /// thrown inside the operation is logged by the engine and still counts as called.
    bool call(std::string& error) const;

    /// "MainCamera GameSetup.btn_Play 5", as messages and play scripts show it.
    std::string describe() const;

    static const ValueCodec& codec();
};

}  // namespace platform
