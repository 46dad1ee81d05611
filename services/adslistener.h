#pragma once

#include "platform/core/Component.h"

namespace game {

/// Asks for the interstitial of placement 2 each time its object becomes active.
class adslistener : public platform::Component {
public:
    void onEnable() override;
};

}  // namespace game
