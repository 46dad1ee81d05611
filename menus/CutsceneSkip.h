#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
}

namespace game {

/// The keys that skip a cut-scene: Enter, Space (a controller's A gives them too) and Back
/// (Escape) click `button`, the skip control a finger or the mouse presses, so every way of
/// skipping runs that button's bindings. Keys do nothing while the button is hidden or not
/// interactable.
class CutsceneSkip : public platform::Component {
public:
    platform::Ref<platform::Button> button;

    static void describe(platform::TypeInfo<CutsceneSkip>& t);

    void update() override;
};

}  // namespace game
