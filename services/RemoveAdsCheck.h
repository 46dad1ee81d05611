#pragma once

#include "platform/core/Component.h"

namespace game {

/// On the panel holding the remove-ads button: hides its child "RemoveAdsBtn" at start once the
/// player has removed the ads (prefs key "RemoveAds" is 1).
class RemoveAdsCheck : public platform::Component {
public:
    void start() override;
};

}  // namespace game
