#include "services/FireBaseAnalyticsManager.h"

#include "platform/analytics/AnalyticsNames.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"

namespace game {

void FireBaseAnalyticsManager::describe(platform::TypeInfo<FireBaseAnalyticsManager>& t) {
    t.base<PersistentSingleton<FireBaseAnalyticsManager>>()
        .field("dependencyStatus", &FireBaseAnalyticsManager::dependencyStatus)
        .field("firebaseInitialized", &FireBaseAnalyticsManager::firebaseInitialized)
        .field("IsLogEnabled", &FireBaseAnalyticsManager::IsLogEnabled)
        .field("backLog", &FireBaseAnalyticsManager::backLog)
        .operation("ProcessAllBackLogEvents", &FireBaseAnalyticsManager::ProcessAllBackLogEvents)
        .operation("AnalyticsLogin", &FireBaseAnalyticsManager::AnalyticsLogin)
        .operation("ResetAnalyticsData", &FireBaseAnalyticsManager::ResetAnalyticsData)
        .operation("DebugLogIfLoggingEnabled", &FireBaseAnalyticsManager::DebugLogIfLoggingEnabled)
        .operation("InitializeFirebase", &FireBaseAnalyticsManager::InitializeFirebase);
}

void FireBaseAnalyticsManager::SubmitAnalyticsEvent(
    std::shared_ptr<IAnalyticsEvent> submittedEvent) {
    FireBaseAnalyticsManager* manager = Instance();
    if (manager == nullptr) {
        platform::Log::error(
            "Could not find an instance of FirebaseManager please ensure you have added the "
            "firebase manager singleton to a gameobject in the scene");
        return;
    }
    manager->ProcessAnalyticsEvent(std::move(submittedEvent));
}

void FireBaseAnalyticsManager::ProcessAnalyticsEvent(
    std::shared_ptr<IAnalyticsEvent> submittedEvent) {
    if (!submittedEvent) {
        platform::Log::warning("ANALYTICS: an empty event was submitted; nothing to deliver");
        return;
    }
    if (!firebaseInitialized) {
        backLog.push(std::move(submittedEvent));
        return;
    }
    if (submittedEvent->IsDirectScreenChangeEvent()) {
        if (platform::AnalyticsService* s = service("a screen change")) {
            s->setCurrentScreen(submittedEvent->ScreenName(), submittedEvent->ScreenClass());
        }
        return;
    }
    submittedEvent->FireAnalyticsEventViaFirebaseSdk();
    DebugLogIfLoggingEnabled("Event submitted: " + eventClassName(*submittedEvent));
}

void FireBaseAnalyticsManager::ProcessAllBackLogEvents() {
    // Taken out first: should the manager not be ready (a script calling this early), the
    // events go back into a fresh backlog instead of round and round this loop.
    AnalyticsEventQueue pending = std::move(backLog);
    backLog.clear();
    while (!pending.empty()) {
        SubmitAnalyticsEvent(pending.pop());
    }
}

void FireBaseAnalyticsManager::AnalyticsLogin() {
    DebugLogIfLoggingEnabled("Logging a login event.");
    if (platform::AnalyticsService* s = service("the login event")) {
        s->logEvent(platform::analytics_names::kEventLogin);
    }
}

void FireBaseAnalyticsManager::ResetAnalyticsData() {
    DebugLogIfLoggingEnabled("Reset analytics data.");
    if (platform::AnalyticsService* s = service("the reset")) {
        s->resetAnalyticsData();
    }
}

void FireBaseAnalyticsManager::DebugLogIfLoggingEnabled(const std::string& logMessage) {
    if (IsLogEnabled) {
        platform::Log::info(logMessage);
    }
}

void FireBaseAnalyticsManager::onEnable() {
    // The first onEnable follows the creation step at once. Deactivating the object ends the
    // wait, as it ends every coroutine; starting it again here keeps the backlog from being
    // stranded. It is replayed once, so a finished wait is not started again.
    if (!backLogReplayed_) {
        stopAllCoroutines();
        startCoroutine(WaitForFirebaseInitialization());
    }
}

void FireBaseAnalyticsManager::start() {
    platform::AnalyticsService* s = platform::AnalyticsService::get();
    if (s == nullptr) {
        // No service in this run is a check that can never pass.
        dependencyCheckAnswered(platform::DependencyStatus::UnavailableMissing);
        return;
    }
    // The answer comes back on the main thread in a later frame, possibly after this
    // component is gone.
    platform::Ref<FireBaseAnalyticsManager> self(this);
    s->checkAndFixDependenciesAsync([self](platform::DependencyStatus status) {
        if (FireBaseAnalyticsManager* manager = self.get()) {
            manager->dependencyCheckAnswered(status);
        }
    });
}

void FireBaseAnalyticsManager::dependencyCheckAnswered(platform::DependencyStatus status) {
    dependencyStatus = status;
    if (status == platform::DependencyStatus::Available) {
        InitializeFirebase();
    } else {
        platform::Log::error("Could not resolve all Firebase dependencies: " +
                             std::string(platform::dependencyStatusName(status)));
    }
}

void FireBaseAnalyticsManager::InitializeFirebase() {
    DebugLogIfLoggingEnabled("Enabling data collection.");
    if (platform::AnalyticsService* s = service("data collection")) {
        s->setAnalyticsCollectionEnabled(true);
    }
    firebaseInitialized = true;
    AnalyticsLogin();
}

platform::Task FireBaseAnalyticsManager::WaitForFirebaseInitialization() {
    while (!firebaseInitialized) {
        co_await platform::endOfFrame();
    }
    backLogReplayed_ = true;
    ProcessAllBackLogEvents();
}

platform::AnalyticsService* FireBaseAnalyticsManager::service(const char* forWhat) {
    platform::AnalyticsService* s = platform::AnalyticsService::get();
    if (s == nullptr) {
        platform::Log::warning(std::string("ANALYTICS: no analytics service is installed; ") +
                               forWhat + " is skipped");
    }
    return s;
}

}  // namespace game
