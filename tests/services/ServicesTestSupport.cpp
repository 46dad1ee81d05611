/*
 * Sets up an engine for the service tests and reads back what the services left behind. The
 * constructor resets the process-wide switches, notes how far the captured log has got and
 * installs the analytics service. The readers then draw on that log mark, on the service's
 * "mobile" rows or on EventLog.txt. The destructor puts switches back for whatever test runs next.
 */
#include "ServicesTestSupport.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/core/Log.h"
#include "services/Logger.h"
#include "services/ServiceTypes.h"

namespace test {

ServicesEngine::ServicesEngine() {
    game::registerServiceTypes();
    game::Logger::IsActivated = true;
    platform::AnalyticsService::failDependencyCheck = false;
    platform::AnalyticsService::checkSeconds = 0.01;
    logStart_ = platform::Log::capturedTotal();
    analytics_ = &platform::AnalyticsService::install(*e);
}

ServicesEngine::~ServicesEngine() {
    game::Logger::IsActivated = true;
    platform::AnalyticsService::failDependencyCheck = false;
}

bool ServicesEngine::stepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        // `done` is asked before the clock, so a condition that already holds costs no frame.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        e->step();
    }
    return true;
}

std::vector<std::string> ServicesEngine::delivered() const {
    std::vector<std::string> out;
    for (const auto& row : analytics_->rows("mobile")) {
        out.push_back(row.name);
    }
    return out;
}

std::vector<std::string> ServicesEngine::linesWith(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& line : platform::Log::capturedSince(logStart_)) {
        if (line.text.find(text) != std::string::npos) {
            out.push_back(line.text);
        }
    }
    return out;
}

std::string ServicesEngine::eventLogText() const {
    std::ifstream in(e.dataDir() / "EventLog.txt", std::ios::binary);
    // A file that cannot be opened gives an empty string, so callers cannot tell a missing file
    // from an empty one.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ServicesEngine::eventLogLines() const {
    std::vector<std::string> out;
    std::istringstream in(eventLogText());
    // A closing newline adds no empty line: "a\nb\n" gives two.
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

}  // namespace test
