#pragma once

#include <cstdint>
#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's earn-virtual-currency event: the currency's name and the amount.
class EventEarnVirtualCurrency : public AnalyticsEvent {
public:
    EventEarnVirtualCurrency(const std::string& currencyName, std::int64_t currencyValue);
};

}  // namespace game
