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
    alive_.reset();
    // The check threads only post their answer; joining them is quick.
    checks_.clear();
}

void AnalyticsService::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    std::erase_if(checks_, [](const Check& c) { return c.finished->load(); });
    // Settings are read here, on the main thread, where scripts and tests change them.
    const DependencyStatus answer =
        failDependencyCheck ? DependencyStatus::UnavailableOther : DependencyStatus::Available;
    const double seconds = checkSeconds > 0 ? std::min(checkSeconds, kLongestCheck) : 0;
    // The check takes `seconds` of the engine's unscaled clock, not of the wall clock: a headless
    // run plays minutes in a second and must see the same answer at the same frame every time.
    const double due = engine_.time().unscaledTimeAsDouble() + seconds;
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<int> alive = alive_;
    Check check;
    check.finished = finished;
    check.thread = std::jthread([this, answer, due, finished, alive,
                                 done = std::move(done)](std::stop_token stop) mutable {
        if (!stop.stop_requested()) {
            engine_.postToMainThread([this, answer, due, alive, done = std::move(done)]() mutable {
                if (alive.expired()) {
                    return;
                }
                answers_.push_back({due, answer, std::move(done)});
            });
        }
        finished->store(true);
    });
    checks_.push_back(std::move(check));
}

void AnalyticsService::beginFrame(Engine& engine) {
    if (answers_.empty()) {
        return;
    }
    const double now = engine.time().unscaledTimeAsDouble() + 1e-9;
    std::vector<Answer> ready;
    std::erase_if(answers_, [&](Answer& a) {
        if (a.due <= now) {
            ready.push_back(std::move(a));
            return true;
        }
        return false;
    });
    for (Answer& a : ready) {
        lastStatus_ = a.status;
        Log::info("ANALYTICS: readiness check: " + std::string(dependencyStatusName(a.status)));
        if (a.done) {
            a.done(a.status);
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
