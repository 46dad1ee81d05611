// Costs of the chase cut-scene that loads a level, headless.
//
// BM_EnterCutscene: the frame-end load of "AnimationScene" that the level selection's button
// asks for (read, parse and build the five chases, the navigation mesh from its cache, wake
// the objects): the hitch a player feels on the press.
// BM_CutsceneChase: the four seconds of a chase, 240 frames (the getaway car and the police
// bike on the car physics and their AI drivers, the chase camera, the smoke), stopped short of
// the hand-over; the counter per_frame gives the cost of one frame (seconds).
#include <benchmark/benchmark.h>

#include <string>

#include "BenchSupport.h"
#include "menus/AnimationScene.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "world/NavMeshMovement.h"

namespace {

constexpr int kChaseFrames = 240;

void BM_EnterCutscene(benchmark::State& state) {
    bench::GameEngine engine("cutscene");
    platform::installPlatformModules(*engine);
    game::LevelSelection::LevelSelect = 1;
    game::MissionSelection::MissionSelect = 1;
    std::string error;
    // Once to fill the navigation cache, as the first visit does.
    if (!engine->scenes().loadNow("AnimationScene", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        engine->scenes().loadNow("AnimationScene", error);
    }
    engine->scenes().joinAll();
}
BENCHMARK(BM_EnterCutscene)->Unit(benchmark::kMillisecond);

void BM_CutsceneChase(benchmark::State& state) {
    {
        bench::GameEngine engine("chase");
        platform::installPlatformModules(*engine);
        game::LevelSelection::LevelSelect = 1;
        game::MissionSelection::MissionSelect = 1;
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
BENCHMARK(BM_CutsceneChase)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
