#pragma once

#include <cstdint>
#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's level-up event. The character comes first, then the level.
class EventLevelUp : public AnalyticsEvent {
public:
    EventLevelUp(std::int64_t playerLevel, const std::string& characterName);
};

}  // namespace game
