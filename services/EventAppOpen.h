#pragma once

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's app-open event, without parameters.
class EventAppOpen : public AnalyticsEvent {
public:
    EventAppOpen();
};

}  // namespace game
