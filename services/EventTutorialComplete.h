#pragma once

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's tutorial-complete event, without parameters.
class EventTutorialComplete : public AnalyticsEvent {
public:
    EventTutorialComplete();
};

}  // namespace game
