/*
 * Builds the achievement event around a single parameter, the achievement's id, which is passed on
 * unchecked even when empty.
 */
#include "services/EventUnlockAchievement.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventUnlockAchievement::EventUnlockAchievement(const std::string& achievementId) {
    OfficialAnalyticsEventName = std::string(names::kEventUnlockAchievement);
    Parameters.push_back({std::string(names::kParameterAchievementId), achievementId});
}

}  // namespace game
