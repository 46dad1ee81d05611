#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

/// The answer of the mobile analytics service's readiness check. Available is 0; every other
/// value names why the service cannot be used.
enum class DependencyStatus : int {
    Available = 0,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};

/// The member's name ("Available", "UnavailableOther"...); "Unknown" for a value outside the
/// enumeration.
std::string_view dependencyStatusName(DependencyStatus status);

/// One named parameter of a mobile analytics event: a text or a signed 64-bit integer.
struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, std::int64_t> value;
};

/// One stored row of the analytics sink, as tests and play scripts read it back. Missing
/// columns read as empty text.
struct AnalyticsRow {
    /// 0 for an event still waiting in memory because the file refused the write.
    std::int64_t id = 0;
    /// UTC, "2024-05-01T12:34:56.789Z".
    std::string time;
    /// "mobile" (the mobile analytics service) or "engine" (the engine's own analytics).
    std::string source;
    std::string name;
    /// A JSON object of the parameters, in the order they were given.
    std::string params;
    /// The screen current when the event was logged (mobile), or the scene (engine).
    std::string screen;
};

/// Registers the analytics service's static settings and the DependencyStatus names with the
/// type table. Safe to call more than once.
void registerAnalyticsTypes();

}  // namespace platform
