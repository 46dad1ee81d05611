#pragma once

#include <string>

#include "services/AnalyticsEvent.h"

namespace game {

/// A screen-change report: the manager hands its screen name and class to the service's
/// set-current-screen instead of log-event. It has no event name and no parameters.
class MenuChangeOrSceneEvent : public AnalyticsEvent {
public:
    MenuChangeOrSceneEvent(const std::string& screenName, const std::string& screenClass);
};

}  // namespace game
