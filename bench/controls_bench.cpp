// One frame of a bike level's cameras and controls (bench/scenes/rider_controls.json, written
// by tools/scenes/rider_controls.py): the rider riding in circles on two held thumbs (throttle
// and steering) with the fire key held, so every press control, key, camera and the robot's
// volleys run; and the same frame with the control set switched off, the bike driven and the
// robot fired directly, whose difference is what the controls cost. Run it alone on one core:
// `taskset -c 0 build/bench/controls_bench`.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchSupport.h"
#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/ui/UiModule.h"
#include "world/RobotPlay.h"

namespace {

namespace fs = std::filesystem;

void frames(benchmark::State& state, bool controls) {
    bench::GameEngine e("controls");
    platform::installPlatformModules(*e);
    game::installGameModules(*e);
    std::string error;
    if (!e->scenes().loadFileNow(fs::path(MP_SOURCE_DIR) / "bench/scenes/rider_controls.json",
                                 error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* ui = e->module<platform::UiModule>();
    if (controls) {
        for (const char* control : {"Throttle", "SteerRight"}) {
            if (!ui->touchDown(std::string("Canvas/RiderControls/") + control, error)) {
                state.SkipWithError(error.c_str());
                return;
            }
        }
        e->input().queueKey(platform::Key::F, true);
    } else {
        e->world().findPath("Canvas/RiderControls")->setActive(false);
        auto* bike = e->world().findObjectOfType<platform::MotorbikeController>();
        bike->forwardThrottle = 1;
        bike->steeringAmount = 1;
    }
    // Without the controls the robot is fired as the held fire button fires it: every frame.
    game::RobotPlay* robot = controls ? nullptr : e->world().findObjectOfType<game::RobotPlay>();
    auto frame = [&] {
        if (robot != nullptr) {
            robot->FireAction();
        }
        e->step();
    };
    // Into the circle, with bolts in flight.
    for (int i = 0; i < 180; ++i) {
        frame();
    }
    for (auto _ : state) {
        frame();
    }
}

void BM_RiderControlsFrame(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_RiderControlsFrame)->Unit(benchmark::kMicrosecond);

void BM_RiderWithoutControlsFrame(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_RiderWithoutControlsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
