#include "platform/analytics/EngineAnalytics.h"

#include <nlohmann/json.hpp>

#include "platform/analytics/AnalyticsService.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {

void EngineAnalytics::customEvent(std::string_view name, const Parameters& params) {
    Engine* engine = Engine::tryCurrent();
    AnalyticsService* service = engine != nullptr ? engine->module<AnalyticsService>() : nullptr;
    if (service == nullptr) {
        // A line for each: these events come a few times a level, and the log then says
        // exactly which ones were lost.
        Log::warning("ANALYTICS: engine event \"" + std::string(name) +
                     "\" dropped: no analytics service is installed");
        return;
    }
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& entry : params) {
        // A plain reference, not a structured binding: older clang cannot capture those.
        const auto& key = entry.first;
        std::visit([&object, &key](const auto& v) { object[key] = v; }, entry.second);
    }
    const std::string json =
        object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    service->sink().write("engine", name, json, engine->scenes().currentName());
}

}  // namespace platform
