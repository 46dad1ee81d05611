#pragma once

#include "services/AnalyticsEvent.h"

namespace game {

/// The service's tutorial-begin event, without parameters.
class EventTutorialBegin : public AnalyticsEvent {
public:
    EventTutorialBegin();
};

}  // namespace game
