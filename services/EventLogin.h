#pragma once

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's login event, without parameters.
class EventLogin : public AnalyticsEvent {
public:
    EventLogin();
};

}  // namespace game
