/*
 * Builds the earn event entirely in its constructor, ready to be submitted.
 */
#include "services/EventEarnVirtualCurrency.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventEarnVirtualCurrency::EventEarnVirtualCurrency(const std::string& currencyName,
                                                   std::int64_t currencyValue) {
    OfficialAnalyticsEventName = std::string(names::kEventEarnVirtualCurrency);
    Parameters.push_back({std::string(names::kParameterVirtualCurrencyName), currencyName});
    // The amount is passed on as given: zero or a negative value is not rejected here.
    Parameters.push_back({std::string(names::kParameterValue), currencyValue});
}

}  // namespace game
