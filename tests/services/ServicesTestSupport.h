#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/analytics/AnalyticsService.h"

namespace test {

/// A headless engine with the mobile analytics service installed, the services' types
/// registered and their process-wide switches back at their start-up values.
class ServicesEngine {
public:
    ServicesEngine();
    ~ServicesEngine();

    platform::Engine* operator->() { return &*e; }
    platform::Engine& operator*() { return *e; }
    platform::AnalyticsService& analytics() { return *analytics_; }
    /// Loads a fixture scene between frames; fails the test when it is refused.
    void load(const std::string& scene) { e.load(scene); }

    /// Runs frames, giving the readiness check's worker real time, until `done` holds; false
    /// after five seconds.
    bool stepUntil(const std::function<bool()>& done);
    /// Names of the events the mobile service received, oldest first.
    std::vector<std::string> delivered() const;
    /// Debug-log lines since this engine started that contain `text`.
    std::vector<std::string> linesWith(const std::string& text) const;
    /// Lines of EventLog.txt in the data folder; empty when there is no such file.
    std::vector<std::string> eventLogLines() const;
    std::string eventLogText() const;

    TestEngine e;

private:
    std::size_t logStart_ = 0;
    platform::AnalyticsService* analytics_ = nullptr;
};

}  // namespace test
