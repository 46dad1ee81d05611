/*
 * Fills in the level-start event and, while doing so, submits a second event for the screen
 * change.
 */
#include "services/EventLevelStart.h"

#include <memory>

#include "platform/analytics/AnalyticsNames.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/MenuChangeOrSceneEvent.h"

namespace game {

namespace names = platform::analytics_names;

EventLevelStart::EventLevelStart(const std::string& levelNameOrNumber) {
    OfficialAnalyticsEventName = std::string(names::kEventLevelStart);
    Parameters.push_back({std::string(names::kParameterLevelName), levelNameOrNumber});
    // Runs inside the constructor, so the screen report is submitted before the caller has a
    // level-start event to submit.
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(
        std::make_shared<MenuChangeOrSceneEvent>(levelNameOrNumber, "Gameplay"));
}

}  // namespace game
