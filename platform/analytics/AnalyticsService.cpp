#include "platform/analytics/AnalyticsService.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/analytics/AnalyticsNames.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

constexpr std::string_view kSource = "mobile";
// A check longer than this is a typo in a script, not a wish to wait an hour.
constexpr double kLongestCheck = 60;

std::string toJson(const nlohmann::ordered_json& object) {
    // Text from the game may hold broken UTF-8; it is stored with replacement characters
    // rather than refused.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

bool AnalyticsService::failDependencyCheck = false;
double AnalyticsService::checkSeconds = 0.05;

void AnalyticsService::describe(TypeInfo<AnalyticsService>& t) {
    t.staticField("failDependencyCheck", &AnalyticsService::failDependencyCheck)
        .staticField("checkSeconds", &AnalyticsService::checkSeconds);
}

AnalyticsService* AnalyticsService::get() {
    Engine* engine = Engine::tryCurrent();
    return engine != nullptr ? engine->module<AnalyticsService>() : nullptr;
}

AnalyticsService& AnalyticsService::install(Engine& engine) {
    if (AnalyticsService* existing = engine.module<AnalyticsService>()) {
        return *existing;
    }
    auto service = std::make_unique<AnalyticsService>(engine);
    AnalyticsService& ref = *service;
    engine.addModule(std::move(service));
    return ref;
}

AnalyticsService::AnalyticsService(Engine& engine)
    : engine_(engine), sink_(AnalyticsSink::open(engine.dataDir())) {}

AnalyticsService::~AnalyticsService() {
    // Checks still waiting are dropped unanswered; their threads are joined here.
    checks_.clear();
}

void AnalyticsService::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    // Settings are read here, on the main thread, where scripts and tests change them.
    const DependencyStatus answer =
        failDependencyCheck ? DependencyStatus::UnavailableOther : DependencyStatus::Available;
    const double seconds = checkSeconds > 0 ? std::min(checkSeconds, kLongestCheck) : 0;
    Check check;
    // The check takes `seconds` of the engine's unscaled clock, not of the wall clock, and the
    // answer is collected in that frame whatever the worker's own timing: a headless run plays
    // minutes in a second and must see the same answer at the same frame every time.
    check.due = engine_.time().unscaledTimeAsDouble() + seconds;
    check.status = std::make_shared<std::atomic<int>>(-1);
    check.done = std::move(done);
    check.thread =
        std::jthread([status = check.status, answer] { status->store(static_cast<int>(answer)); });
    checks_.push_back(std::move(check));
}

void AnalyticsService::beginFrame(Engine& engine) {
    if (checks_.empty()) {
        return;
    }
    const double now = engine.time().unscaledTimeAsDouble() + 1e-9;
    std::vector<Check> ready;
    std::erase_if(checks_, [&](Check& c) {
        if (c.due <= now) {
            ready.push_back(std::move(c));
            return true;
        }
        return false;
    });
    for (Check& c : ready) {
        c.thread.join();  // the worker only stores its answer: this never waits long
        const auto status = static_cast<DependencyStatus>(c.status->load());
        lastStatus_ = status;
        Log::info("ANALYTICS: readiness check: " + std::string(dependencyStatusName(status)));
        if (c.done) {
            c.done(status);
        }
    }
}

void AnalyticsService::setAnalyticsCollectionEnabled(bool enabled) {
    if (enabled == collecting_) {
        return;
    }
    collecting_ = enabled;
    dropLogged_ = false;
    Log::info(std::string("ANALYTICS: collection ") + (enabled ? "on" : "off"));
}

bool AnalyticsService::collecting(std::string_view what) {
    if (collecting_) {
        return true;
    }
    ++dropped_;
    if (!dropLogged_) {
        dropLogged_ = true;
        Log::info("ANALYTICS: collection is off; \"" + std::string(what) +
                  "\" and later events are dropped until it is switched on");
    }
    return false;
}

void AnalyticsService::logEvent(std::string_view name) {
    logEvent(name, {});
}

void AnalyticsService::logEvent(std::string_view name,
                                const std::vector<AnalyticsParameter>& params) {
    if (!collecting(name)) {
        return;
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const AnalyticsParameter& p : params) {
        std::visit([&](const auto& value) { object[p.name] = value; }, p.value);
    }
    store(name, toJson(object));
}

void AnalyticsService::setCurrentScreen(std::string_view screenName, std::string_view screenClass) {
    if (!collecting(analytics_names::kEventScreenView)) {
        return;
    }
    screen_ = std::string(screenName);
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object[std::string(analytics_names::kParameterScreenName)] = screenName;
    object[std::string(analytics_names::kParameterScreenClass)] = screenClass;
    store(analytics_names::kEventScreenView, toJson(object));
}

void AnalyticsService::resetAnalyticsData() {
    const std::size_t removed = sink_->removeSource(kSource);
    screen_.clear();
    Log::info("ANALYTICS: analytics data reset (" + std::to_string(removed) + " events deleted)");
}

void AnalyticsService::store(std::string_view name, std::string params) {
    sink_->write(kSource, name, params, screen_);
}

std::vector<AnalyticsRow> AnalyticsService::rows(std::string_view source) const {
    return sink_->rows(source);
}

bool AnalyticsService::delivered(std::string_view name) const {
    return sink_->contains(name);
}

}  // namespace platform
