// Costs of level play: submitting one analytics event with its event-log line, and one frame of
// the level scene with its whole interface.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "level/GameSetup.h"
#include "menus/LevelSelection.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "services/CustomEvent.h"
#include "services/FireBaseAnalyticsManager.h"
#include "app/GameTypes.h"

namespace {

namespace fs = std::filesystem;

class LevelEngine {
public:
    LevelEngine() {
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        game::registerGameTypes();
        std::string pattern = (fs::temp_directory_path() / "mp-bench-level-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
        }
        platform::EngineOptions options;
        options.contentDir = fs::path(MP_SOURCE_DIR) / "content";
        options.dataDir = dir_;
        options.logToFile = false;
        engine_ = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine_);
    }
    ~LevelEngine() {
        engine_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        platform::Log::clearCapture();
    }
    platform::Engine* operator->() { return engine_.get(); }
    bool load(const char* scene, std::string& error) {
        return engine_->scenes().loadNow(scene, error);
    }

private:
    fs::path dir_;
    std::unique_ptr<platform::Engine> engine_;
};

// Constructing and submitting one custom event, with its line appended to EventLog.txt (open,
// append, close). Target: median at most 100 us.
void BM_SubmitCustomEvent(benchmark::State& state) {
    LevelEngine e;
    std::string error;
    if (!e.load("level1", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    e->runFor(0.5);  // the analytics service is ready: events go straight out
    for (auto _ : state) {
        game::FireBaseAnalyticsManager::SubmitAnalyticsEvent(
            std::make_shared<game::CustomEvent>("GamePlay_Level_3_Paused"));
    }
}
BENCHMARK(BM_SubmitCustomEvent)->Unit(benchmark::kMicrosecond);

// One frame of the level scene in play: the controller, the health bars, the interface with its
// hit test and the immediate-mode pass. Target: at most 50 us.
void BM_LevelFrame(benchmark::State& state) {
    LevelEngine e;
    std::string error;
    game::LevelSelection::LevelSelect = 3;
    if (!e.load("level1", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    e->step();
    if (auto* setup = e->world().find("MainCamera")->getComponent<game::GameSetup>()) {
        setup->btn_Play();
    }
    e->runFor(1);
    for (auto _ : state) {
        e->step();
    }
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
