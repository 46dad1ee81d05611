/*
 * Names the tutorial-begin event and leaves its parameter list empty, so only the name is sent.
 */
#include "services/EventTutorialBegin.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventTutorialBegin::EventTutorialBegin() {
    OfficialAnalyticsEventName = std::string(names::kEventTutorialBegin);
}

}  // namespace game
