/*
 * Names the tutorial-complete event; it carries no parameters, so nothing links it to a particular
 * begin event.
 */
#include "services/EventTutorialComplete.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventTutorialComplete::EventTutorialComplete() {
    OfficialAnalyticsEventName = std::string(names::kEventTutorialComplete);
}

}  // namespace game
