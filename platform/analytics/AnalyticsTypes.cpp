/*
 * Gives the dependency statuses a text form and enters them, with the analytics service, in the
 * type registry. The names are spelled out in both functions, so a new status has to be added to
 * each.
 */
#include "platform/analytics/AnalyticsTypes.h"

#include <mutex>

#include "platform/analytics/AnalyticsService.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

std::string_view dependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // The switch has no default, so a compiler can warn about a status without a case. This line
    // serves a value that matches none, such as one converted from a number.
    return "Unknown";
}

void registerAnalyticsTypes() {
    static std::once_flag once;
    // Later calls do nothing, and a caller on another thread waits until the first has finished.
    std::call_once(once, [] {
        TypeRegistry& registry = TypeRegistry::instance();
        // The numbers are typed by hand and have to equal the enumerators' values.
        registry.enumeration<DependencyStatus>("DependencyStatus",
                                               {{"Available", 0},
                                                {"UnavailableDisabled", 1},
                                                {"UnavailableInvalid", 2},
                                                {"UnavailableMissing", 3},
                                                {"UnavailablePermission", 4},
                                                {"UnavailableUpdateRequired", 5},
                                                {"UnavailableUpdating", 6},
                                                {"UnavailableOther", 7}});
        registry.add<AnalyticsService>("AnalyticsService");
    });
}

}  // namespace platform
