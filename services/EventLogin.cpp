/*
 * Gives the event its name and no parameters, so only the name is sent.
 */
#include "services/EventLogin.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventLogin::EventLogin() {
    OfficialAnalyticsEventName = std::string(names::kEventLogin);
}

}  // namespace game
