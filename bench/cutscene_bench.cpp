// Costs of the chase cut-scene ("AnimationScene"), the scene between the level selection and a
// level, for each level place K (1 to 5: the chase in the city of level K).
//
// BM_EnterCutscene/K: what the level selection's button sets off for place K: the frame-end
// load of "AnimationScene" (read, parse and build the five chases, the navigation mesh from its
// cache, wake the objects) and the cut-scene's first frame, the one that brings in chase K's
// corner of the city (its colliders into the physics world, its robbers onto the navigation
// mesh): the hitch a player feels on the press. Target: well under 100 ms.
// BM_CutsceneChase/K: the four seconds of chase K, 240 frames (the getaway car and the police
// bike on the car physics and their AI drivers, the chase camera, the smoke), stopped short of
// the hand-over; the counter per_frame gives the cost of one frame (seconds).
// BM_CutsceneFrame/K: one frame of chase K drawn at 1280x720 on SDL's offscreen driver (Mesa's
// software GL) a second into the robbers' walk, with a glFinish per frame so the rate is what
// the rasteriser really does; "fps" is frames per second on this machine. Pin it like the game
// is measured: `taskset -c 0,1 env LP_NUM_THREADS=2 build/bench/cutscene_bench`.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "BenchSupport.h"
#include "DrawCounters.h"
#include "menus/AnimationScene.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/GlHeaders.h"
#include "platform/render/RenderModule.h"
#include "platform/window/Window.h"
#include "world/NavMeshMovement.h"

namespace {

constexpr int kChaseFrames = 240;

void choosePlace(int place) {
    game::LevelSelection::LevelSelect = place;
    game::MissionSelection::MissionSelect = 1;
    game::NavMeshMovement::isReached = false;
}

void BM_EnterCutscene(benchmark::State& state) {
    bench::GameEngine engine("cutscene");
    platform::installPlatformModules(*engine);
    choosePlace(static_cast<int>(state.range(0)));
    std::string error;
    // Once to fill the navigation cache, as the first visit does.
    if (!engine->scenes().loadNow("AnimationScene", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!engine->scenes().loadNow("AnimationScene", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        engine->step();
    }
    engine->scenes().joinAll();
}
BENCHMARK(BM_EnterCutscene)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

void BM_CutsceneChase(benchmark::State& state) {
    {
        bench::GameEngine engine("chase");
        platform::installPlatformModules(*engine);
        choosePlace(static_cast<int>(state.range(0)));
        for (auto _ : state) {
            state.PauseTiming();
            std::string error;
            if (!engine->scenes().loadNow("AnimationScene", error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            engine->step();
            game::NavMeshMovement::isReached = true;  // a robber at the car
            engine->step();
            auto* scene = engine->world().findObjectOfType<game::AnimationScene>();
            scene->cancelInvoke("Play");  // the chase goes on; no hand-over
            state.ResumeTiming();
            for (int i = 0; i < kChaseFrames; ++i) {
                engine->step();
            }
        }
        engine->scenes().joinAll();
    }
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kChaseFrames,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    game::NavMeshMovement::isReached = false;
}
BENCHMARK(BM_CutsceneChase)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

// The cut-scene of one level place in an offscreen window, a second into the walk.
struct CutsceneWindow {
    bench::ScratchDir data{"frame"};
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderModule* renderer = nullptr;
    std::string error;

    explicit CutsceneWindow(int place) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::EngineOptions o = bench::gameOptions(data.path());
        platform::Window::Settings settings;
        settings.size = {1280, 720};
        settings.vsync = false;
        window = platform::Window::open(settings, error);
        if (!window) {
            return;
        }
        o.headless = true;  // the render step is timed on its own
        engine = std::make_unique<platform::Engine>(o);
        platform::installPlatformModules(*engine);
        engine->addModule(std::make_unique<platform::RenderModule>(*engine));
        renderer = engine->module<platform::RenderModule>();
        if (!renderer->initGraphics(window->gles(), error)) {
            return;
        }
        renderer->setFramebufferSize(window->drawableSize());
        choosePlace(place);
        if (!engine->scenes().loadNow("AnimationScene", error)) {
            return;
        }
        for (int i = 0; i < 60; ++i) {
            engine->step();
        }
        error.clear();
    }
    ~CutsceneWindow() {
        if (renderer != nullptr) {
            renderer->shutdownGraphics();
        }
        if (engine) {
            engine->scenes().joinAll();
        }
        engine.reset();
        window.reset();
        platform::Log::clearCapture();
    }
};

void BM_CutsceneFrame(benchmark::State& state) {
    CutsceneWindow w(static_cast<int>(state.range(0)));
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (int i = 0; i < 5; ++i) {  // uploads and the first shadow map happen once
        w.renderer->render(*w.engine);
        w.window->swap();
    }
    for (auto _ : state) {
        // The picture of one moment: the walk's frame drawn again and again.
        w.renderer->render(*w.engine);
        glFinish();
        w.window->swap();
    }
    bench::countDrawnFrames(state, w.renderer->lastStats());
}
BENCHMARK(BM_CutsceneFrame)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
