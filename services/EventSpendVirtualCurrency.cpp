/*
 * Builds the spend event, which carries the item's name ahead of the currency and amount.
 */
#include "services/EventSpendVirtualCurrency.h"

#include "platform/analytics/AnalyticsNames.h"

namespace game {

namespace names = platform::analytics_names;

EventSpendVirtualCurrency::EventSpendVirtualCurrency(const std::string& itemName,
                                                     const std::string& currencyName,
                                                     std::int64_t currencyValue) {
    OfficialAnalyticsEventName = std::string(names::kEventSpendVirtualCurrency);
    // Item and currency are both strings, so their order matters at the call: ("Helmet", "Coins",
    // 50) sends item "Helmet", currency "Coins", value 50.
    Parameters.push_back({std::string(names::kParameterItemName), itemName});
    Parameters.push_back({std::string(names::kParameterVirtualCurrencyName), currencyName});
    Parameters.push_back({std::string(names::kParameterValue), currencyValue});
}

}  // namespace game
