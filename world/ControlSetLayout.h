#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "menus/GameSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class PressBinding;
class RectPlacement;
class ScreenJoystick;
class Text;
}  // namespace platform

namespace game {

class OneHandPlacement;

/// Lays out an on-screen control set (on its root: the rider's, the aircraft's) for the player's
/// settings: the one-hand or two-hand layout (GameSettings::controlLayout) and the interface size
/// (GameSettings::uiScale). The scene holds the two-hand layout at 100 %; a control with a
/// OneHandPlacement moves there (or hides, or latches) in the one-hand layout; every placement,
/// font and joystick radius in the set then grows or shrinks with the interface size about its
/// anchor, so a corner control keeps its corner. It reads the scene's values when it wakes and lays
/// the set out again whenever a setting changes.
///
/// It does what ScaledUi does for the rest of the interface, so the set (and anything inside
/// it) takes no ScaledUi of its own.
class ControlSetLayout : public platform::Component {
public:
    void awake() override;
    void update() override;

    /// Lays the set out now.
    void apply(ControlLayout layout, float scale);
    ControlLayout appliedLayout() const { return layout_; }
    float appliedScale() const { return scale_; }

    static void describe(platform::TypeInfo<ControlSetLayout>& t);

private:
    struct Placed {
        platform::Ref<platform::RectPlacement> placement;
        platform::Ref<OneHandPlacement> oneHand;
        glm::vec2 anchorMin{0};
        glm::vec2 anchorMax{0};
        glm::vec2 position{0};
        glm::vec2 size{0};
    };
    struct Lettered {
        platform::Ref<platform::Text> text;
        float fontSize = 0;
    };
    struct Stick {
        platform::Ref<platform::ScreenJoystick> joystick;
        float radius = 0;
    };
    struct Held {
        platform::Ref<platform::PressBinding> press;
        platform::Ref<OneHandPlacement> oneHand;
        bool latching = false;
    };

    void capture(platform::SceneObject& object);

    std::vector<Placed> placed_;
    std::vector<Lettered> lettered_;
    std::vector<Stick> sticks_;
    std::vector<Held> held_;
    /// Controls this layout hid (so it never shows one the game hid itself).
    std::vector<platform::Ref<platform::SceneObject>> hidden_;
    std::uint64_t revision_ = 0;
    ControlLayout layout_ = ControlLayout::TwoHands;
    float scale_ = 1;
};

}  // namespace game
