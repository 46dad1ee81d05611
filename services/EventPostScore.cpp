/*
 * Builds the post-score event with its three parameters in the order of the constructor's
 * arguments.
 */
#include "services/EventPostScore.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventPostScore::EventPostScore(std::int64_t score, std::int64_t playerLevel,
                               const std::string& characterName) {
    OfficialAnalyticsEventName = std::string(names::kEventPostScore);
    // Score and level are both 64-bit integers, so a caller that swaps them still compiles and
    // sends each under the other's name.
    Parameters.push_back({std::string(names::kParameterScore), score});
    Parameters.push_back({std::string(names::kParameterLevel), playerLevel});
    Parameters.push_back({std::string(names::kParameterCharacter), characterName});
}

}  // namespace game
