// Animation costs on one core, headless.
//
// A crowd of 50 skinned characters (tests/scenes/anim/models/character.glb: 21 joints, clips
// baked every frame at 30 fps as Blender exports them), each with a ParameterAnimation that
// blends idle, walk, back and the two strafes on the plane of "horizontal" and "vertical". Every
// frame each character's parameters are damped toward a target that circles round, so three or
// four clips show at once.
//
// BM_AnimateCrowd: one frame of the animation module for the crowd as window mode runs it:
// clips advanced and blended, nodes written, skin joint matrices computed. The engine's other
// frame steps (with nothing else in the world) are left out.
// BM_AnimateCrowdHeadless: the same without the skin matrices, as a headless run pays it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/anim/AnimationModule.h"
#include "platform/anim/ParameterAnimation.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCharacters = 50;

struct Crowd {
    std::unique_ptr<platform::Engine> engine;
    platform::AnimationModule* module = nullptr;
    std::vector<platform::ParameterAnimation*> walkers;
    double t = 0;

    Crowd() {
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        platform::EngineOptions options;
        options.contentDir = fs::path(MP_SOURCE_DIR) / "tests" / "scenes" / "anim";
        options.logToFile = false;
        engine = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine);
        module = engine->module<platform::AnimationModule>();

        // One character, copied: each copy wakes with its fields set and makes its own rig.
        platform::SceneObject prototype("Walker");
        prototype.addComponent<platform::MeshRenderer>().mesh = "model:character.glb";
        auto& anim = prototype.addComponent<platform::ParameterAnimation>();
        anim.source = "model:character.glb";
        platform::AnimationBlend move;
        move.name = "move";
        move.parameters = {"horizontal", "vertical"};
        move.entries = {{"idle", {0, 0}},
                        {"walk", {0, 1}},
                        {"back", {0, -1}},
                        {"left", {-1, 0}},
                        {"right", {1, 0}}};
        anim.blends.set(move);
        anim.playAutomatically = "move";
        for (int i = 0; i < kCharacters; ++i) {
            glm::vec3 at(static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2);
            auto& o = engine->world().instantiate(prototype, at);
            walkers.push_back(o.getComponent<platform::ParameterAnimation>());
        }
        for (int i = 0; i < 30; ++i) {
            frame(true);
        }
    }

    void steer() {
        const float dt = static_cast<float>(engine->options().frameStep);
        t += dt;
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            const double a = 0.7 * t + 0.37 * static_cast<double>(i);
            walkers[i]->setFloat("horizontal", static_cast<float>(std::sin(a)), 0.15f, dt);
            walkers[i]->setFloat("vertical", static_cast<float>(std::cos(a)), 0.15f, dt);
        }
    }

    void frame(bool skins) {
        steer();
        engine->step();
        if (skins) {
            module->render(*engine);
        }
    }
};

void run(benchmark::State& state, bool skins) {
    Crowd crowd;
    if (crowd.walkers.size() != kCharacters || crowd.module == nullptr) {
        state.SkipWithError("the crowd could not be made");
        return;
    }
    // Only the module's step is timed: the clock moves on by hand, and the rest of the engine's
    // frame (empty here) does not run.
    platform::Engine& e = *crowd.engine;
    for (auto _ : state) {
        state.PauseTiming();
        crowd.steer();
        e.time().beginFrame(e.options().frameStep);
        state.ResumeTiming();
        crowd.module->afterUpdate(e);
        if (skins) {
            crowd.module->render(e);
        }
    }
    state.counters["characters"] = kCharacters;
    state.counters["us_per_character"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kCharacters,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_AnimateCrowd(benchmark::State& state) {
    run(state, true);
}
BENCHMARK(BM_AnimateCrowd)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_AnimateCrowdHeadless(benchmark::State& state) {
    run(state, false);
}
BENCHMARK(BM_AnimateCrowdHeadless)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
