// Window-mode drawing costs, on SDL's offscreen driver (Mesa's software GL, no display needed).
//
// BM_RenderLevelFrame: CPU time of the render step alone (gather, culling, shadow pass, every
// camera, the interface through ImGui) for the first level of the build list. Target: at most
// 2 ms. The game's own frame (updates, physics) runs outside the timed part.
// BM_WindowFrame: a whole frame as the window runs it (step, draw, swap) at 1280x720, in real
// time; the "fps" counter is frames per second on this machine.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/window/Window.h"
#include "app/GameTypes.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "mp-bench-render-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The game's first level in an offscreen window, ready to draw.
struct LevelWindow {
    TempDir data;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderModule* renderer = nullptr;
    std::string error;

    LevelWindow(glm::ivec2 size, bool headlessSteps) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        game::registerGameTypes();
        platform::Window::Settings settings;
        settings.size = size;
        settings.vsync = false;
        window = platform::Window::open(settings, error);
        if (!window) {
            return;
        }
        platform::EngineOptions options;
        options.contentDir = fs::path(MP_SOURCE_DIR) / "content";
        options.dataDir = data.path();
        options.logToFile = false;
        // Stepping headless keeps the render step out of engine.step(), so it can be timed alone.
        options.headless = headlessSteps;
        engine = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine);
        engine->addModule(std::make_unique<platform::RenderModule>(*engine));
        renderer = engine->module<platform::RenderModule>();
        if (!renderer->initGraphics(window->gles(), error)) {
            return;
        }
        renderer->setFramebufferSize(window->drawableSize());
        engine->input().setScreenSize(window->drawableSize());
        const platform::SceneInfo* first = engine->scenes().sceneAt(0);
        if (first == nullptr) {
            error = "the build list (content/registry.json) holds no scene";
            return;
        }
        if (!engine->scenes().loadNow(first->name, error)) {
            return;
        }
        error.clear();
    }
    ~LevelWindow() {
        if (renderer != nullptr) {
            renderer->shutdownGraphics();
        }
        engine.reset();
        window.reset();
    }
};

void BM_RenderLevelFrame(benchmark::State& state) {
    LevelWindow w({1280, 720}, true);
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    // Warm up: uploads and the first shadow map happen once, not per frame.
    for (int i = 0; i < 5; ++i) {
        w.engine->step();
        w.renderer->render(*w.engine);
        w.window->swap();
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.engine->step();
        state.ResumeTiming();
        w.renderer->render(*w.engine);
        state.PauseTiming();
        w.window->swap();
        state.ResumeTiming();
    }
    const platform::RenderStats& s = w.renderer->lastStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["shadow_casters"] = s.shadowCasters;
    state.counters["ui_elements"] = s.uiElements;
}
BENCHMARK(BM_RenderLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowFrame(benchmark::State& state) {
    LevelWindow w({1280, 720}, false);
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (int i = 0; i < 5; ++i) {
        w.engine->step();
        w.window->swap();
    }
    for (auto _ : state) {
        w.engine->step();
        w.window->swap();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
