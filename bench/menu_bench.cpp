// Costs of the menus: a cold start of the game up to the consent question, and one frame of the
// main menu with its whole interface.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The game binary beside this program's folder (build/bench/.. holds build/moto-pursuit), or
// the one MP_GAME_BINARY names.
std::string gameBinary() {
    if (const char* env = std::getenv("MP_GAME_BINARY"); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (self.parent_path().parent_path() / "moto-pursuit").string();
}

// The game binary from its start to the end of its first frame on the consent scene, where the
// question is on screen and takes presses, on a first launch (an empty data folder): process
// start, the store, the scene list, the modules, the scene, one frame, and the exit. Headless.
// Target: median at most 300 ms.
void BM_ColdStart(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path data = bench::makeScratchFolder("cold");
        std::string binary = gameBinary();
        std::string dataDir = data.string();
        std::string args[] = {binary, "--headless", "--frames", "1", "--data-dir", dataDir};
        char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                        args[4].data(), args[5].data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        state.ResumeTiming();
        pid_t pid = 0;
        int status = 0;
        const int err = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, environ);
        if (err == 0) {
            waitpid(pid, &status, 0);
        }
        state.PauseTiming();
        posix_spawn_file_actions_destroy(&actions);
        std::error_code ec;
        fs::remove_all(data, ec);
        if (err != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not start");
            return;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ColdStart)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// One frame of the main menu with its whole interface: the controller's coin texts and buy
// button, the consent and settings components, the music, the hit test of the pointer, the
// keyboard focus and the immediate-mode pass. Target: at most 50 us.
void BM_MenuFrame(benchmark::State& state) {
    bench::GameEngine engine("menu");
    platform::installPlatformModules(*engine);
    std::string error;
    if (!engine->scenes().loadNow("main", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine->prefs().setInt("CashPref", 4321);
    engine->runFor(1);  // started, the analytics service ready
    // The pointer rests over the Play button, as a mouse would.
    engine->input().queuePointer({960, 560}, std::nullopt);
    for (auto _ : state) {
        engine->step();
    }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
