#pragma once

#include <string>

namespace game {

/// What the analytics manager needs from an event: the screen-change fields and a way to hand
/// the event to the analytics service. Implemented by AnalyticsEvent; the manager only ever sees
/// this interface.
class IAnalyticsEvent {
public:
    virtual ~IAnalyticsEvent() = default;

    virtual std::string ScreenName() const = 0;
    virtual void ScreenName(std::string value) = 0;
    virtual std::string ScreenClass() const = 0;
    virtual void ScreenClass(std::string value) = 0;
    /// True for a screen-change report, which goes to set-current-screen instead of log-event.
    virtual bool IsDirectScreenChangeEvent() const = 0;
    virtual void IsDirectScreenChangeEvent(bool value) = 0;
    /// Hands the event to the analytics service (log-event with its name and parameters).
    virtual void FireAnalyticsEventViaFirebaseSdk() = 0;

protected:
    IAnalyticsEvent() = default;
    IAnalyticsEvent(const IAnalyticsEvent&) = default;
    IAnalyticsEvent& operator=(const IAnalyticsEvent&) = default;
};

/// The event's class name without its namespace ("CustomEvent"), as the debug log shows it.
std::string eventClassName(const IAnalyticsEvent& event);

}  // namespace game
