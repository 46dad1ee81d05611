#pragma once

#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's unlock-achievement event, with the achievement's id.
class EventUnlockAchievement : public AnalyticsEvent {
public:
    explicit EventUnlockAchievement(const std::string& achievementId);
};

}  // namespace game
