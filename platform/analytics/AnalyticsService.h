#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/analytics/AnalyticsSink.h"
#include "platform/analytics/AnalyticsTypes.h"
#include "platform/core/EngineModule.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class Engine;

/// The mobile analytics service, simulated on a local sink: a readiness check that answers
/// asynchronously, a collection switch, events with ordered parameters, the current screen and
/// a reset. Its events go to the analytics sink with source "mobile"; the engine's own
/// analytics (EngineAnalytics) writes to the same sink with source "engine".
///
/// Installed as an engine module so it lives exactly as long as the engine. Main thread only,
/// except that the readiness check runs on a worker thread of its own.
class AnalyticsService : public EngineModule {
public:
    /// Makes every readiness check answer UnavailableOther (play scripts set it with
    /// set-static, tests with setFailDependencyCheck). Read when a check starts.
    static bool failDependencyCheck;
    /// How long a readiness check takes, in real seconds.
    static double checkSeconds;

    static void setFailDependencyCheck(bool fail) { failDependencyCheck = fail; }
    static void describe(TypeInfo<AnalyticsService>& t);

    /// The running engine's service; nullptr when it is not installed or no engine runs.
    static AnalyticsService* get();
    /// The service of `engine`, installed now when it is not there yet. Call it between frames
    /// or at start-up, not from a module's hook.
    static AnalyticsService& install(Engine& engine);

    /// Opens the sink in the engine's data folder (in memory without one).
    explicit AnalyticsService(Engine& engine);
    /// Stops checks still running; their answers are not delivered.
    ~AnalyticsService() override;
    /// Hands finished readiness checks to their callers.
    void beginFrame(Engine& engine) override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    /// Checks, on a worker thread, that the service can run, and hands the answer to `done` on
    /// the main thread at the start of the first frame `checkSeconds` of unscaled engine time
    /// later (never in the frame that asked).
    void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    /// The answer of the last check that has come back; none before that.
    std::optional<DependencyStatus> dependencyStatus() const { return lastStatus_; }

    /// While collection is off, events and screen changes are dropped (and counted). On at
    /// start, as the service ships.
    void setAnalyticsCollectionEnabled(bool enabled);
    bool analyticsCollectionEnabled() const { return collecting_; }
    /// Events and screen changes dropped because collection was off.
    std::size_t droppedEvents() const { return dropped_; }

    void logEvent(std::string_view name);
    /// Parameters are stored in the given order; for a repeated name the last value wins.
    void logEvent(std::string_view name, const std::vector<AnalyticsParameter>& params);
    /// Records a "screen_view" event with the screen's name and class, and marks the screen
    /// that later events are logged on.
    void setCurrentScreen(std::string_view screenName, std::string_view screenClass);
    const std::string& currentScreen() const { return screen_; }
    /// Deletes everything this service has stored (the sink's "mobile" rows) and forgets the
    /// current screen. The engine's own events stay.
    void resetAnalyticsData();

    /// Read-back for tests and play scripts: rows of `source` (all when empty), oldest first.
    std::vector<AnalyticsRow> rows(std::string_view source = {}) const;
    /// Whether an event of that name reached the sink, from either source.
    bool delivered(std::string_view name) const;

    AnalyticsSink& sink() { return *sink_; }
    const AnalyticsSink& sink() const { return *sink_; }

private:
    // One readiness check: the worker writes `status`; the main thread hands it to `done` in
    // the first frame at or after `due` (unscaled engine time).
    struct Check {
        std::jthread thread;
        std::shared_ptr<std::atomic<int>> status;  // -1 until the worker has answered
        double due = 0;
        std::function<void(DependencyStatus)> done;
    };

    bool collecting(std::string_view what);
    void store(std::string_view name, std::string params);

    Engine& engine_;
    std::unique_ptr<AnalyticsSink> sink_;
    bool collecting_ = true;
    bool dropLogged_ = false;  // the "collection is off" line of this off period is written
    std::size_t dropped_ = 0;
    std::string screen_;
    std::optional<DependencyStatus> lastStatus_;
    std::vector<Check> checks_;
};

}  // namespace platform
