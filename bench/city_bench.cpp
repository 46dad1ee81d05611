// Costs of the five cities (content/scenes/cities/cityN.json), the static world of the levels.
//
// BM_CityBake/N: loading city N with an empty navigation cache, so the mesh is baked: parse,
// build, colliders and the bake. Target: the bake itself at most ~200 ms (the NAV line of the
// log says how much of it the bake took).
// BM_CityLoad/N: loading city N again with its cached mesh. Target: at most 20 ms (a level adds
// its actors and interface on top).
// BM_CityFrame/N: one frame of city N drawn at 1280x720 on SDL's offscreen driver (Mesa's
// software GL) from the chase camera's place behind the rider's start, with a glFinish per frame
// so the rate is what the rasteriser really does; "fps" is frames per second on this machine.
// Pin it like the game is measured: `taskset -c 0,1 env LP_NUM_THREADS=2 build/bench/city_bench`.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "DrawCounters.h"
#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GlHeaders.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/window/Window.h"

namespace {

namespace fs = std::filesystem;

// A city's data folder, where its navigation cache is written.
struct TempDir : bench::ScratchDir {
    TempDir() : ScratchDir("city") {}
};

fs::path cityFile(int n) {
    return fs::path(MP_SOURCE_DIR) / "content" / "scenes" / "cities" /
           ("city" + std::to_string(n) + ".json");
}

std::unique_ptr<platform::Engine> headlessEngine(const fs::path& data) {
    auto engine = std::make_unique<platform::Engine>(bench::gameOptions(data));
    platform::installPlatformModules(*engine);
    return engine;
}

void BM_CityBake(benchmark::State& state) {
    TempDir data;
    auto engine = headlessEngine(data.path());
    const fs::path file = cityFile(static_cast<int>(state.range(0)));
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove_all(data.path() / "navcache", ec);
        state.ResumeTiming();
        if (!engine->scenes().loadFileNow(file, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_CityBake)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_CityLoad(benchmark::State& state) {
    TempDir data;
    auto engine = headlessEngine(data.path());
    const fs::path file = cityFile(static_cast<int>(state.range(0)));
    std::string error;
    if (!engine->scenes().loadFileNow(file, error)) {  // bakes and caches the mesh
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!engine->scenes().loadFileNow(file, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK(BM_CityLoad)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// The city in an offscreen window with a camera where the chase camera follows the rider.
struct CityWindow {
    TempDir data;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderModule* renderer = nullptr;
    std::string error;

    explicit CityWindow(int city) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        game::registerGameTypes();
        platform::Window::Settings settings;
        settings.size = {1280, 720};
        settings.vsync = false;
        window = platform::Window::open(settings, error);
        if (!window) {
            return;
        }
        platform::EngineOptions options;
        options.contentDir = fs::path(MP_SOURCE_DIR) / "content";
        options.dataDir = data.path();
        options.logToFile = false;
        options.headless = true;  // the render step is timed on its own
        engine = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine);
        engine->addModule(std::make_unique<platform::RenderModule>(*engine));
        renderer = engine->module<platform::RenderModule>();
        if (!renderer->initGraphics(window->gles(), error)) {
            return;
        }
        renderer->setFramebufferSize(window->drawableSize());
        if (!engine->scenes().loadFileNow(cityFile(city), error)) {
            return;
        }
        platform::SceneObject* start = engine->world().findPath("Routes/RiderStart");
        if (start == nullptr) {
            error = "city" + std::to_string(city) + " has no Routes/RiderStart";
            return;
        }
        // 7.8 m behind and 2.5 m over the rider, looking along the rider's heading; the far
        // plane where the fog has hidden everything.
        const glm::mat4 m = start->node().worldMatrix();
        const glm::vec3 ahead = glm::normalize(glm::vec3(m[2]));
        const glm::vec3 at = glm::vec3(m[3]) - ahead * 7.8f + glm::vec3(0, 2.5f, 0);
        platform::SceneObject& cam = engine->world().createObject("MainCamera");
        cam.setTag(platform::Tag("MainCamera"));
        cam.node().setPosition(at);
        cam.node().setEulerAngles({8.0f, glm::degrees(std::atan2(ahead.x, ahead.z)), 0});
        auto& camera = cam.addComponent<platform::Camera>();
        float fogEnd = 400;
        if (auto* rs = engine->world().findObjectOfType<platform::RenderSettings>()) {
            fogEnd = rs->fogEnd;
            camera.clearColor = rs->fogColor;
        }
        camera.farClip = fogEnd + 20;
        error.clear();
    }
    ~CityWindow() {
        if (renderer != nullptr) {
            renderer->shutdownGraphics();
        }
        engine.reset();
        window.reset();
    }
};

void BM_CityFrame(benchmark::State& state) {
    CityWindow w(static_cast<int>(state.range(0)));
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (int i = 0; i < 5; ++i) {  // uploads and the first shadow map happen once
        w.engine->step();
        w.renderer->render(*w.engine);
        w.window->swap();
    }
    for (auto _ : state) {
        w.engine->step();
        w.renderer->render(*w.engine);
        glFinish();
        w.window->swap();
    }
    bench::countDrawnFrames(state, w.renderer->lastStats());
}
BENCHMARK(BM_CityFrame)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
