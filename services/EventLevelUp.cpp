/*
 * Builds the level-up event from a level and a character name.
 */
#include "services/EventLevelUp.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventLevelUp::EventLevelUp(std::int64_t playerLevel, const std::string& characterName) {
    OfficialAnalyticsEventName = std::string(names::kEventLevelUp);
    // The reverse of the argument order: (5, "Rider") is sent as character "Rider", then level 5.
    Parameters.push_back({std::string(names::kParameterCharacter), characterName});
    Parameters.push_back({std::string(names::kParameterLevel), playerLevel});
}

}  // namespace game
