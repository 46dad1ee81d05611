#include "platform/ads/AdTypes.h"

#include <mutex>

#include "platform/ads/AdService.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

void registerAdTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& registry = TypeRegistry::instance();
        // The names before the type: its static `outcome` field reads and writes them.
        registry.enumeration<AdOutcomeMode>("AdOutcomeMode",
                                            {{"complete", 0}, {"skip", 1}, {"fail", 2}});
        registry.add<AdService>("AdService");
    });
}

}  // namespace platform
