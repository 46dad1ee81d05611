// One frame of the world's actors in the middle of a fight (bench/scenes/world_actors.json):
// ten gunmen, five vehicle gunners at level 16's rate, ten civilian cars and about thirty
// bullets in flight, with the physics step, the crowd, the animation and the effects they
// drive. Run it alone on one core: `taskset -c 0 build/bench/world_actors_bench`.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "menus/LevelSelection.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "world/BulletScript.h"
#include "world/EnemyAI.h"
#include "world/RobotPlay.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBulletsInFlight = 30;

int bullets(platform::Engine& e) {
    return static_cast<int>(e.world().findObjectsOfType<game::BulletScript>().size());
}

// Tops the bullets in flight up to kBulletsInFlight with rounds fired at the sky, fanned out
// so that no two fly together.
void topUp(platform::Engine& e, game::RobotPlay& skyGun) {
    for (int n = bullets(e); n < kBulletsInFlight; ++n) {
        skyGun.node().rotate({0, 13, 0}, true);
        skyGun.FireAction();
        skyGun.ShootRate();
    }
}

void BM_WorldActorsFrame(benchmark::State& state) {
    game::LevelSelection::LevelSelect = 16;
    bench::GameEngine e("actors");
    platform::installPlatformModules(*e);
    std::string error;
    if (!e->scenes().loadFileNow(fs::path(MP_SOURCE_DIR) / "bench/scenes/world_actors.json",
                                 error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* skyGun = e->world().find("SkyGun")->getComponent<game::RobotPlay>();
    e->runFor(1);  // every actor has started; the gunmen are at their posts
    long frames = 0;
    double inFlight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        topUp(*e, *skyGun);
        state.ResumeTiming();
        e->step();
        ++frames;
        inFlight += bullets(*e);
    }
    state.counters["bullets"] = inFlight / static_cast<double>(frames);
    state.counters["gunmen"] =
        static_cast<double>(e->world().findObjectsOfType<game::EnemyAI>().size());
}
BENCHMARK(BM_WorldActorsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
