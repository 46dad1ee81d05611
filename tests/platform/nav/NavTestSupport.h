#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include <glm/glm.hpp>

#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationModule.h"

namespace test::nav {

/// The navigation fixture scenes (a content folder of their own with a build list).
inline std::filesystem::path scenes() {
    return std::filesystem::path(MP_TEST_SCENES) / "nav";
}

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

/// A headless engine with the standard modules over `content`, keeping its data in `data`
/// (empty: no data folder), for tests that need two engines to share one data folder.
inline std::unique_ptr<platform::Engine> makeEngine(const std::filesystem::path& content,
                                                    const std::filesystem::path& data) {
    platform::registerPlatformTypes();
    platform::Log::setEcho(std::getenv("MP_TEST_ECHO") != nullptr);
    platform::EngineOptions options;
    options.contentDir = content;
    options.dataDir = data;
    options.logToFile = false;
    auto engine = std::make_unique<platform::Engine>(options);
    platform::installPlatformModules(*engine);
    return engine;
}

/// An agent on a new root object at `at`, set up by `configure` before it joins the crowd.
inline platform::NavMeshAgent& spawnAgent(
    platform::Engine& engine, const std::string& name, const glm::vec3& at,
    const std::function<void(platform::NavMeshAgent&)>& configure = {}) {
    platform::SceneObject& o = engine.world().createObject(name);
    o.setActive(false);
    o.node().setPosition(at);
    auto& agent = o.addComponent<platform::NavMeshAgent>();
    if (configure) {
        configure(agent);
    }
    o.setActive(true);
    return agent;
}

/// Ground distance (x and z) between two points.
inline float flatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

/// How many log lines since `since` contain `text`.
inline int countLines(const std::string& text, std::size_t since) {
    int n = 0;
    for (const auto& line : platform::Log::capturedSince(since)) {
        n += line.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

}  // namespace test::nav
