#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

/// The engine's own analytics: custom events with named parameters, independent of the mobile
/// service's collection switch. They go to the analytics sink with source "engine" and the
/// current scene's name as their screen, so one report shows both services side by side.
class EngineAnalytics {
public:
    using Value = std::variant<std::string, std::int64_t, double, bool>;
    using Parameters = std::vector<std::pair<std::string, Value>>;

    /// Stores one event with its parameters, kept in the given order (for a repeated name the
    /// last value wins). Needs the AnalyticsService module, which owns the sink: without it
    /// the event is dropped with a warning line. A number that is not finite is stored
    /// as null. Main thread only.
    static void customEvent(std::string_view name, const Parameters& params);
};

}  // namespace platform
