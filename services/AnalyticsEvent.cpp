/*
 * Hands an event's name and parameters to the analytics service that is installed when the event
 * fires, which need not be the one present when it was built.
 */
#include "services/AnalyticsEvent.h"

#include "platform/analytics/AnalyticsService.h"
#include "platform/core/Log.h"

namespace game {

void AnalyticsEvent::FireAnalyticsEventViaFirebaseSdk() {
    platform::AnalyticsService* service = platform::AnalyticsService::get();
    // Looked up on each call, so an event dropped here does not stop later ones once a service is
    // installed.
    if (service == nullptr) {
        platform::Log::warning("ANALYTICS: no analytics service is installed; event \"" +
                               OfficialAnalyticsEventName + "\" is not delivered");
        return;
    }
    if (!Parameters.empty()) {
        service->logEvent(OfficialAnalyticsEventName, Parameters);
    } else {
        service->logEvent(OfficialAnalyticsEventName);
    }
}

}  // namespace game
