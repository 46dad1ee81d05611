#pragma once

#include <cstdint>
#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's level-end event: the level's name, then whether it was won.
class EventLevelEnd : public AnalyticsEvent {
public:
    EventLevelEnd(const std::string& levelNameOrNumber, std::int64_t winOrLose);
};

}  // namespace game
