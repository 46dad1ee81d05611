// Costs of level play: submitting one analytics event with its event-log line, one frame of a
// level with its whole interface, a frame of the heaviest level while the level-playing bot
// rides it, and loading each level scene.
//
// BM_LevelFrame: one frame of the level's rules on the small rules scene. Target: at most 50 us.
// BM_PlayingLevelFrame: one whole headless frame (Engine::step: physics, the actors, navigation,
// animation, effects, the interface) of the heaviest level scene while the bot plays it, from
// after the briefing to the end of the level, over and over. The bot's own looking and the
// reloads between rides are left off the clock. Target: median at most 0.5 ms on one core
// (`taskset -c 0 build/bench/level_bench --benchmark_filter=Playing`).
// BM_PlayingLevelFrameOf/K: the same for each level scene K, to show which is the heaviest.
// BM_LevelLoad/K: loading level scene K again, as a restart does, with its navigation mesh from
// the disk cache, up to and with its first frame (every start() run), the copy before unloaded.
// Target: at most 20 ms each. (A level entered from another city's level also decodes its
// city's music, some 30 ms more, on the loading thread while the cut-scene plays.)
//
// Every level is played at its mission 4 number (15 + K), the hardest: the most gunfire.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "BenchSupport.h"
#include "level/GameSetup.h"
#include "level/bot/BotView.h"
#include "level/bot/LevelBot.h"
#include "menus/AnimationManager.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavigationModule.h"
#include "services/CustomEvent.h"
#include "services/FireBaseAnalyticsManager.h"

namespace {

// The level scene whose frames cost the most (the largest median of BM_PlayingLevelFrameOf).
constexpr int kHeaviestLevel = 2;

class LevelEngine : public bench::GameEngine {
public:
    LevelEngine() : GameEngine("level") { platform::installPlatformModules(**this); }
    bool load(const std::string& scene, std::string& error) {
        return (*this)->scenes().loadNow(scene, error);
    }
};

// Selects global level `level` as the level selection does, straight into the level scene
// without the chase of the cut-scene.
std::string selectLevel(int level) {
    game::LevelSelection::LevelSelect = level;
    game::MissionSelection::MissionSelect = (level - 1) / 5 + 1;
    game::AnimationManager::isSkipped = false;
    return "level" + std::to_string((level - 1) % 5 + 1);
}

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

// One frame of the level's rules in play on the small level scene the rules are tested on
// (tests/scenes/level/rules_level.json: the controller, the panels, a rider, three gunner cars
// and a barrier on a plain street): the controller, the health bars, the interface with its hit
// test and the immediate-mode pass, without a city or a fight around them (a real level's whole
// frame is BM_PlayingLevelFrame). Target: at most 50 us.
void BM_LevelFrame(benchmark::State& state) {
    LevelEngine e;
    std::string error;
    game::LevelSelection::LevelSelect = 3;
    game::MissionSelection::MissionSelect = 1;
    if (!e->scenes().loadFileNow(std::filesystem::path(MP_SOURCE_DIR) / "tests" / "scenes" /
                                     "level" / "rules_level.json",
                                 error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    e->step();
    platform::SceneObject* camera = e->world().find("MainCamera");
    auto* setup = camera != nullptr ? camera->getComponent<game::GameSetup>() : nullptr;
    if (setup == nullptr) {
        state.SkipWithError("rules_level: no level controller on MainCamera");
        return;
    }
    setup->btn_Play();
    e->runFor(1);
    // Far from the end of the clock, so every timed frame is one of play and not of the time-up
    // panel (a run of the benchmark steps far more frames than a level's 100 s).
    game::GameSetup::timePassed = 1e6f;
    for (auto _ : state) {
        e->step();
    }
    if (game::GameSetup::isLevelFinish || game::GameSetup::gameOver) {
        state.SkipWithError("rules_level: the level ended while it was timed");
    }
}
BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMicrosecond);

// The bot on a level, ride after ride: each ride loads the level afresh and lets the bot take it
// past the briefing before its frames count.
class BotRide {
public:
    explicit BotRide(int position) : position_(position) {}

    // Loads the level and plays on until the play screen shows. False with `error` when the
    // level cannot be loaded or never gets to play.
    bool start(std::string& error) {
        const std::string scene = selectLevel(15 + position_);
        bot_.reset();
        if (!engine_.load(scene, error)) {
            return false;
        }
        bot_.emplace(*engine_);
        game::BotView view(*engine_);
        for (int frame = 0; frame < 600; ++frame) {
            bot_->beforeFrame();
            engine_->step();
            view.look();
            if (view.playing && view.haveSelf) {
                return true;
            }
        }
        error = scene + ": the bot never got past the briefing";
        return false;
    }

    // One frame of play, its time in seconds; a new ride first when the last one ended.
    std::optional<double> frame(std::string& error) {
        bot_->beforeFrame();
        if (bot_->result() != game::LevelBot::Result::playing) {
            ++rides_;
            if (!start(error)) {
                return std::nullopt;
            }
            bot_->beforeFrame();
        }
        const auto begin = std::chrono::steady_clock::now();
        engine_->step();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }

    int rides() const { return rides_; }

private:
    int position_;
    LevelEngine engine_;
    std::optional<game::LevelBot> bot_;
    int rides_ = 1;
};

void playingFrames(benchmark::State& state, int position) {
    BotRide ride(position);
    std::string error;
    if (!ride.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        const std::optional<double> seconds = ride.frame(error);
        if (!seconds) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(*seconds);
    }
    state.counters["rides"] = ride.rides();
}

void BM_PlayingLevelFrame(benchmark::State& state) {
    playingFrames(state, kHeaviestLevel);
}
BENCHMARK(BM_PlayingLevelFrame)->Unit(benchmark::kMicrosecond)->UseManualTime()->MinTime(2.0);

void BM_PlayingLevelFrameOf(benchmark::State& state) {
    playingFrames(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_PlayingLevelFrameOf)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime()
    ->MinTime(1.0);

void BM_LevelLoad(benchmark::State& state) {
    LevelEngine e;
    const std::string scene = selectLevel(15 + static_cast<int>(state.range(0)));
    std::string error;
    if (!e.load(scene, error)) {  // bakes the navigation mesh and caches it
        state.SkipWithError(error.c_str());
        return;
    }
    e->step();
    auto* nav = e->module<platform::NavigationModule>();
    for (auto _ : state) {
        // As a restart loads it: the level before goes as this one comes in.
        if (!e.load(scene, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        e->step();
    }
    if (nav == nullptr || !nav->meshFromCache()) {
        state.SkipWithError("the navigation mesh did not come from the cache");
        return;
    }
    state.counters["objects"] = static_cast<double>(e->world().objectCount());
}
BENCHMARK(BM_LevelLoad)->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
