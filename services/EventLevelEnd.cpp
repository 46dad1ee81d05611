/*
 * Builds the level-end event from a level name and a numeric result.
 */
#include "services/EventLevelEnd.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventLevelEnd::EventLevelEnd(const std::string& levelNameOrNumber, std::int64_t winOrLose) {
    OfficialAnalyticsEventName = std::string(names::kEventLevelEnd);
    Parameters.push_back({std::string(names::kParameterLevelName), levelNameOrNumber});
    // A plain integer, not a bool: nothing here limits it to 0 or 1.
    Parameters.push_back({std::string(names::kParameterSuccess), winOrLose});
}

}  // namespace game
