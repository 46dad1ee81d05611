#pragma once

#include <cstdint>
#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's spend-virtual-currency event: what was bought, the currency and the amount.
class EventSpendVirtualCurrency : public AnalyticsEvent {
public:
    EventSpendVirtualCurrency(const std::string& itemName, const std::string& currencyName,
                              std::int64_t currencyValue);
};

}  // namespace game
