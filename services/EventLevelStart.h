#pragma once

#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's level-start event, with the level's name. Building one also reports the level
/// as the current screen (class "Gameplay") at once; the level-start event itself reaches the
/// service only when the caller submits it.
class EventLevelStart : public AnalyticsEvent {
public:
    explicit EventLevelStart(const std::string& levelNameOrNumber);
};

}  // namespace game
