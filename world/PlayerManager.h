#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class CockpitIndicator;
}

namespace game {

class PlayerController;

/// Sets up the player's aircraft cameras, on the aircraft: on creation it hands the scene's
/// aircraft camera manager the object of every cockpit camera its indicator lists (in the
/// indicator's order, skipping any that is gone), so the camera button cycles through the
/// cockpit views as well.
///
///     {"type": "PlayerManager"}   beside PlayerController and CockpitIndicator
class PlayerManager : public platform::Component {
public:
    void awake() override;

    static void describe(platform::TypeInfo<PlayerManager>& t);

private:
    platform::Ref<PlayerController> PlayerControl;
    platform::Ref<platform::CockpitIndicator> Indicate;
};

}  // namespace game
