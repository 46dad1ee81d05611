#pragma once

#include <cstdint>
#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's post-score event: score, player level and character.
class EventPostScore : public AnalyticsEvent {
public:
    EventPostScore(std::int64_t score, std::int64_t playerLevel, const std::string& characterName);
};

}  // namespace game
