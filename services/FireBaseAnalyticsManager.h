#pragma once

#include <memory>
#include <string>

#include "platform/analytics/AnalyticsTypes.h"
#include "platform/core/Task.h"
#include "services/AnalyticsEventQueue.h"
#include "services/IAnalyticsEvent.h"
#include "services/PersistentSingleton.h"

namespace platform {
class AnalyticsService;
}

namespace game {

/// The one analytics manager of the process. It waits for the analytics service's readiness
/// check, keeps what is submitted before then in `backLog`, replays that once when the service
/// is ready, and from then on delivers each event at once. A failed check leaves it waiting for
/// good: events pile up and are never delivered.
///
/// Order of delivery: events submitted before readiness go out, in submission order, at the end
/// of the first frame in which the wait sees readiness; one submitted after readiness but
/// before that end of frame goes out at once, ahead of them.
class FireBaseAnalyticsManager : public PersistentSingleton<FireBaseAnalyticsManager> {
public:
    static void describe(platform::TypeInfo<FireBaseAnalyticsManager>& t);

    /// The entry every screen calls: hands the event to the live manager (made on demand), or
    /// writes the missing-manager line and drops it.
    static void SubmitAnalyticsEvent(std::shared_ptr<IAnalyticsEvent> submittedEvent);

    /// Backlog while waiting; a screen-change report goes to set-current-screen; anything else to
    /// the service's log-event.
    void ProcessAnalyticsEvent(std::shared_ptr<IAnalyticsEvent> submittedEvent);
    /// Submits every backlogged event, oldest first, through SubmitAnalyticsEvent.
    void ProcessAllBackLogEvents();
    /// Logs the service's predefined login event, directly (not through the backlog).
    void AnalyticsLogin();
    /// Clears what the service has stored. Nothing in the game calls it.
    void ResetAnalyticsData();
    void DebugLogIfLoggingEnabled(const std::string& logMessage);

    // The creation step is PersistentSingleton's awake().
    void onEnable() override;
    void start() override;

    /// The last answer of the readiness check; "unavailable, reason unspecified" before one.
    platform::DependencyStatus dependencyStatus = platform::DependencyStatus::UnavailableOther;
    bool firebaseInitialized = false;
    /// Scene setting: the verbose lines (data collection, login, reset, "Event submitted").
    bool IsLogEnabled = false;
    /// Events submitted before the service was ready, oldest first.
    AnalyticsEventQueue backLog;

private:
    void InitializeFirebase();
    platform::Task WaitForFirebaseInitialization();
    void dependencyCheckAnswered(platform::DependencyStatus status);
    static platform::AnalyticsService* service(const char* forWhat);

    bool backLogReplayed_ = false;
};

}  // namespace game
