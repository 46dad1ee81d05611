#pragma once

#include <string>
#include <string_view>

#include "services/AnalyticsEvent.h"
#include "services/EventConstraintError.h"

namespace game {

/// A free-named analytics event, the one the game's screens build. Its name is checked against
/// the analytics service's naming rules, and the accepted event gets its event-log line, while
/// it is built.
class CustomEvent : public AnalyticsEvent {
public:
    /// Throws EventConstraintError when the name fails the check or the event-log line cannot be
    /// written; the reason is in the debug log.
    explicit CustomEvent(const std::string& customEventName);

    /// At most 40 UTF-16 units, each unit a letter or decimal digit of any script or the
    /// underscore, so a letter outside the basic plane (a surrogate pair) fails as a special
    /// character. Writes the reason of a rejection to the debug log. The empty name passes.
    static bool IsValidatedString(std::string_view name);
};

}  // namespace game
