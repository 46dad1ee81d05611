// Particle effect costs on one core.
//
// BM_FxSimulate: one frame of the effects module for 20 running emitters holding about 3000
// particles (smoke, fire, sparks, an exhaust jet; world and local space, gravity and drag), as
// a window run simulates them. Target: well under 0.5 ms, and no allocation once warm
// (the allocations_per_frame counter).
// BM_FxSimulateCountsOnly: the same frame as a headless run keeps it (births, ages, deaths).
// BM_FxDrawFrame: a whole window frame (step, draw, swap) of the same effects over a plain
// street at 1280x720 on Mesa's software GL held to one thread: a deliberately heavy case, five
// tall smoke columns in view, where the cost is the screen area the particles cover.
// BM_FxDrawFrameGame: the game's own templates at a busy moment (two burning wrecks, a smoking
// car, a nitro flame, an explosion every two seconds and bullet strikes).
// BM_FxDrawFrameEmpty is the same street without effects, the base to subtract.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneBuilder.h"
#include "platform/fx/EffectsModule.h"
#include "platform/render/RenderModule.h"
#include "platform/window/Window.h"

namespace {

// Every allocation of the program is counted, so the benchmark can show that a warm effects
// frame makes none.
std::atomic<std::size_t> gAllocations{0};

}  // namespace

// Both halves below go through malloc and free; GCC cannot see that they pair up.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Four kinds of emitter, five of each, about 150 particles apiece once warm.
const char* const kKinds[] = {
    R"("rateOverTime": 50, "startLifetime": [2.5, 3.5], "startSpeed": [1, 2],
       "startSize": [0.8, 1.2], "startRotation": [0, 360], "rotationSpeed": [-40, 40],
       "sizeOverLifetime": [[0, 0.5], [1, 2.5]], "gravityModifier": -0.05, "drag": 0.5,
       "coneAngle": 15, "shapeRadius": 0.3, "texture": "fx/smoke", "textureSheet": [2, 2],
       "colorOverLifetime": [[0, 0.1, 0.1, 0.1, 0], [0.1, 0.1, 0.1, 0.1, 0.5],
                             [1, 0.3, 0.3, 0.3, 0]])",
    R"("rateOverTime": 190, "startLifetime": [0.6, 1.0], "startSpeed": [1.5, 3],
       "startSize": [0.5, 0.8], "sizeOverLifetime": [[0, 0.7], [1, 0.3]],
       "gravityModifier": -0.25, "drag": 0.8, "coneAngle": 10, "shapeRadius": 0.6,
       "blending": "Additive", "texture": "fx/fire", "textureSheet": [2, 2],
       "velocityStretch": 0.1)",
    R"("rateOverTime": 180, "startLifetime": [0.5, 1.2], "startSpeed": [5, 12],
       "startSize": [0.05, 0.1], "gravityModifier": 1, "drag": 0.8, "shape": "Sphere",
       "shapeRadius": 0.2, "blending": "Additive", "texture": "fx/spark",
       "velocityStretch": 0.03)",
    R"("rateOverTime": 900, "startLifetime": [0.12, 0.2], "startSpeed": [8, 11],
       "startSize": [0.2, 0.26], "coneAngle": 5, "axis": [0, 0, -1],
       "simulationSpace": "Local", "blending": "Additive", "texture": "fx/glow",
       "velocityStretch": 0.045)",
};

const char* const kStreet = R"(
    {"name": "MainCamera", "tag": "MainCamera", "position": [0, 4, -14],
     "rotation": [12, 0, 0], "components": [{"type": "Camera", "farClip": 300}]},
    {"name": "Sun", "rotation": [40, -35, 0], "components": [{"type": "Light"},
     {"type": "RenderSettings", "fog": true, "fogStart": 20, "fogEnd": 150}]},
    {"name": "Ground", "scale": [8, 1, 8],
     "components": [{"type": "MeshRenderer", "mesh": "plane"}]})";

enum class Effects { None, Synthetic, Game };

std::string sceneText(Effects effects) {
    std::string objects = kStreet;
    if (effects == Effects::Synthetic) {
        for (int i = 0; i < 20; ++i) {
            float x = static_cast<float>(i % 5) * 3.0f - 6.0f;
            float z = static_cast<float>(i / 5) * 3.0f;
            objects += ",\n{\"name\": \"Fx" + std::to_string(i) + "\", \"position\": [" +
                       std::to_string(x) + ", 1, " + std::to_string(z) +
                       "], \"components\": [{\"type\": \"ParticleEmitter\", " + kKinds[i % 4] +
                       "}]}";
        }
    }
    if (effects == Effects::Game) {
        // A busy moment of a chase: two burning wrecks, a smoking car, a bike on nitro.
        objects += R"(,
            {"template": "Fire", "name": "Wreck1", "position": [-4, 1, 6]},
            {"template": "Fire", "name": "Wreck2", "position": [5, 1, 12]},
            {"template": "Smoke", "name": "Hurt", "position": [2, 1, 3]},
            {"template": "NitroFlame", "name": "Nitro", "position": [0, 0.6, -4]})";
    }
    return "{\"objects\": [" + objects + "]}";
}

struct FxEngine {
    bench::ScratchDir data{"fx"};
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderModule* renderer = nullptr;
    std::string error;

    FxEngine(Effects effects, bool motion, bool drawn) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LP_NUM_THREADS", "1", 0);
        platform::EngineOptions options = bench::gameOptions(data.path());
        options.headless = !drawn;
        if (drawn) {
            platform::Window::Settings settings;
            settings.size = {1280, 720};
            settings.vsync = false;
            window = platform::Window::open(settings, error);
            if (!window) {
                return;
            }
        }
        engine = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine);
        engine->module<platform::EffectsModule>()->setSimulateMotion(motion);
        if (drawn) {
            engine->addModule(std::make_unique<platform::RenderModule>(*engine));
            renderer = engine->module<platform::RenderModule>();
            if (!renderer->initGraphics(window->gles(), error)) {
                return;
            }
            renderer->setFramebufferSize(window->drawableSize());
        }
        platform::SceneBuilder builder(engine->templates());
        std::vector<std::unique_ptr<platform::SceneObject>> roots;
        if (!builder.buildScene("fx_bench.json", sceneText(effects), roots, error)) {
            return;
        }
        engine->world().adoptScene(std::move(roots));
        // Warm: every emitter at its steady count, every array at its full size.
        for (int i = 0; i < 240; ++i) {
            engine->step();
            if (window) {
                window->swap();
            }
        }
        error.clear();
    }
    ~FxEngine() {
        if (renderer != nullptr) {
            renderer->shutdownGraphics();
        }
        engine.reset();
        window.reset();
    }
};

void simulate(benchmark::State& state, bool motion) {
    FxEngine f(Effects::Synthetic, motion, false);
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    platform::EffectsModule& fx = *f.engine->module<platform::EffectsModule>();
    // The module's own frame, at the engine's last frame time (1/60 s), again and again.
    std::size_t before = gAllocations.load();
    for (auto _ : state) {
        fx.afterUpdate(*f.engine);
    }
    std::size_t allocations = gAllocations.load() - before;
    state.counters["emitters"] = static_cast<double>(fx.emitters().size());
    state.counters["particles"] = static_cast<double>(fx.liveParticles());
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_FxSimulate(benchmark::State& state) {
    simulate(state, true);
}
BENCHMARK(BM_FxSimulate)->Unit(benchmark::kMicrosecond);

void BM_FxSimulateCountsOnly(benchmark::State& state) {
    simulate(state, false);
}
BENCHMARK(BM_FxSimulateCountsOnly)->Unit(benchmark::kMicrosecond);

void drawFrame(benchmark::State& state, Effects effects) {
    FxEngine f(effects, true, true);
    if (!f.error.empty()) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    platform::Engine& e = *f.engine;
    auto blast = e.findTemplate("Explosion");
    auto sparks = e.findTemplate("ImpactSparks");
    int frame = 0;
    for (auto _ : state) {
        // An explosion every two seconds and a bullet strike every few frames.
        if (effects == Effects::Game && blast && sparks) {
            if (frame % 120 == 0) {
                e.instantiate(*blast, glm::vec3(-1, 0, 8));
            }
            if (frame % 9 == 0) {
                e.instantiate(*sparks, glm::vec3(static_cast<float>(frame % 7) - 3, 0.5f, 2));
            }
        }
        ++frame;
        e.step();
        f.window->swap();
    }
    const platform::RenderStats& s = f.renderer->lastStats();
    state.counters["particle_draws"] = s.particleDrawCalls;
    state.counters["particles_drawn"] = s.particles;
}

void BM_FxDrawFrame(benchmark::State& state) {
    drawFrame(state, Effects::Synthetic);
}
BENCHMARK(BM_FxDrawFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FxDrawFrameGame(benchmark::State& state) {
    drawFrame(state, Effects::Game);
}
BENCHMARK(BM_FxDrawFrameGame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FxDrawFrameEmpty(benchmark::State& state) {
    drawFrame(state, Effects::None);
}
BENCHMARK(BM_FxDrawFrameEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
