/*
 * Sets just the event's name; Parameters stays empty, so firing sends the name alone.
 */
#include "services/EventAppOpen.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventAppOpen::EventAppOpen() {
    OfficialAnalyticsEventName = std::string(names::kEventAppOpen);
}

}  // namespace game
