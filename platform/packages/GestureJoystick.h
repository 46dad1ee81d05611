#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/Signal.h"
#include "platform/packages/ScreenJoystick.h"

namespace platform {

/// An on-screen joystick that tells listeners where it is, as a character's walk animation
/// follows it. Every frame in which it is moved (a finger holds it, a key or a controller's stick
/// pushes it, even inside the dead zone) it raises joystick-moved with its name and value; in the
/// frame it is let go (or switched off while moved) it raises joystick-move-ended once, with
/// (0, 0). Listeners of every GestureJoystick hear each other's events and tell them apart by
/// the name.
///
///     void onEnable() override {
///         moved_ = GestureJoystick::subscribeMoved([this](const std::string& name, glm::vec2 v) {
///             if (name == "LeftJoyStick") { ... }
///         });
///     }
///     void onDisable() override { GestureJoystick::unsubscribeMoved(moved_); }
///
/// Scene file: {"type": "GestureJoystick", "joystickName": "LeftJoyStick", "radius": 110}
/// On a desktop the keys I, K, J, L and a controller's left stick move it (see ScreenJoystick).
class GestureJoystick : public ScreenJoystick {
public:
    using Handler = std::function<void(const std::string& joystickName, glm::vec2 axis)>;
    using Token = Signal<const std::string&, glm::vec2>::Token;

    /// The name its events carry. Empty (reported) falls back to its object's name.
    std::string joystickName = "Joystick";

    GestureJoystick();

    /// Process-wide: `handler` hears every GestureJoystick from now until it is unsubscribed,
    /// on the main thread, at the start of the frame (before the game's updates). A handler that
    /// throws is logged; the others still hear the event.
    static Token subscribeMoved(Handler handler);
    static Token subscribeMoveEnded(Handler handler);
    /// Safe from inside a handler, and for a token that is already gone.
    static void unsubscribeMoved(Token token);
    static void unsubscribeMoveEnded(Token token);

    const std::string& eventName() const;

    static void describe(TypeInfo<GestureJoystick>& t);

protected:
    const char* kind() const override { return "GestureJoystick"; }
    bool answersTo(std::string_view name) const override;
    void moved() override;
    void moveEnded() override;
    void checkNames(JoystickModule& module) override;
};

}  // namespace platform
