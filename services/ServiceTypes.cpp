/*
 * Fills the engine's type registry with the service components in a single guarded pass. The
 * analytics types go in first, and the singleton bases precede the classes they are instantiated
 * for.
 */
#include "services/ServiceTypes.h"

#include <mutex>

#include "platform/analytics/AnalyticsTypes.h"
#include "platform/core/TypeRegistry.h"
#include "services/EventManagerSingleton.h"
#include "services/FireBaseAnalyticsManager.h"
#include "services/LogSettings.h"
#include "services/Logger.h"
#include "services/ROL.h"
#include "services/RemoveAdsCheck.h"
#include "services/VideoPlay.h"
#include "services/adslistener.h"
#include "services/fblistener.h"

namespace game {

void registerServiceTypes() {
    static std::once_flag once;
    // A concurrent caller waits here until the running pass finishes. If the lambda throws, the
    // flag stays unset and the next call starts again from the top.
    std::call_once(once, [] {
        // The manager's dependencyStatus field reads and shows the service's status names.
        platform::registerAnalyticsTypes();
        platform::TypeRegistry& r = platform::TypeRegistry::instance();
        r.add<Logger>("Logger");
        r.add<ROL>("ROL");
        // The bases first, so that their static slots are listed under readable names.
        r.add<PersistentSingleton<FireBaseAnalyticsManager>>(
            "PersistentSingleton<FireBaseAnalyticsManager>");
        // Each instantiation is a separate type with its own instance_ slot, so every singleton
        // class needs its own base entry.
        r.add<Singleton<LogSettings>>("Singleton<LogSettings>");
        r.add<PersistentSingleton<EventManagerSingleton>>(
            "PersistentSingleton<EventManagerSingleton>");
        r.add<FireBaseAnalyticsManager>("FireBaseAnalyticsManager");
        r.add<EventManagerSingleton>("EventManagerSingleton");
        r.add<LogSettings>("LogSettings");
        r.add<fblistener>("fblistener");
        r.add<adslistener>("adslistener");
        r.add<RemoveAdsCheck>("RemoveAdsCheck");
        r.add<VideoPlay>("VideoPlay");
    });
}

}  // namespace game
