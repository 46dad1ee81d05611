#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
}

namespace game {

/// Keyboard and controller play of a menu screen: the arrow keys (a controller's pad and left
/// stick give them too) move a focus ring between the buttons that can be pressed right now,
/// and Enter or Space (a controller's A) presses the one in focus. Only buttons a touch could
/// reach count: visible, interactable and not covered by a panel over them. The ring shows
/// while keys are in use and hides again when the mouse or a finger takes over.
class MenuNavigator : public platform::Component {
public:
    /// Where the focus goes when a key is first pressed.
    platform::Ref<platform::SceneObject> firstSelected;
    glm::vec4 ringColor{1.0f, 0.84f, 0.22f, 1.0f};

    static void describe(platform::TypeInfo<MenuNavigator>& t);

    void update() override;
    void onGui(platform::Gui& gui) override;

    /// The button in focus, when it can still be pressed; nullptr otherwise.
    platform::Button* focused() const;
    /// Whether the ring is shown (keys are in use).
    bool ringShown() const { return keyboard_; }

private:
    std::vector<platform::Button*> candidates() const;
    bool reachable(const platform::Button& button) const;
    void move(glm::vec2 direction);
    platform::Button* firstChoice() const;

    platform::Ref<platform::Button> focus_;
    bool keyboard_ = false;
    glm::vec2 lastPointer_{0};
    bool pointerKnown_ = false;
};

}  // namespace game
