/*
 * Registers the navigation components and the region enumeration with the type registry; call_once
 * makes repeated or simultaneous calls harmless, and the enumeration goes in before the two
 * components.
 */
#include "platform/nav/NavTypes.h"

#include <mutex>

#include "platform/core/TypeRegistry.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"

namespace platform {

void registerNavTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        r.enumeration<NavRegionKind>("NavRegionKind",
                                     {{"Watershed", 0}, {"Monotone", 1}, {"Layers", 2}});
        r.add<NavMeshSettings>("NavMeshSettings");
        r.add<NavMeshAgent>("NavMeshAgent");
    });
}

}  // namespace platform
