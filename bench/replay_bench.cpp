// Costs of recording: the state of level 1 at a checkpoint (taken once a second while a window
// plays, so it must stay well under a frame), one recorded frame of level 1, and the content's
// fingerprint taken when a recording starts and when a replay is admitted.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSupport.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/replay/CheckpointRecorder.h"
#include "platform/replay/ContentFingerprint.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/replay/StateSnapshot.h"

namespace {

namespace fs = std::filesystem;

// Level 1 on a headless engine in a temporary data folder, with or without a recorder.
class Level {
public:
    explicit Level(bool record) : engine_("replay") {
        std::string error;
        if (record) {
            platform::ReplayRecorder::Options rec;
            rec.startScene = "level1";
            recorder_ = platform::ReplayRecorder::start(*engine_, rec, error);
        }
        platform::installPlatformModules(*engine_);
        ok_ = engine_->scenes().loadNow("level1", error) && (!record || recorder_ != nullptr);
    }
    bool ok() const { return ok_; }
    platform::Engine& engine() { return *engine_; }
    platform::ReplayRecorder* recorder() { return recorder_; }

private:
    bench::GameEngine engine_;
    platform::ReplayRecorder* recorder_ = nullptr;
    bool ok_ = false;
};

// The state of level 1 boiled down for a checkpoint, and the difference written for it.
// Target: median at most 2 ms (taken once a second: a tenth of a per cent of the frame time).
void BM_CheckpointLevel1(benchmark::State& state) {
    Level level(false);
    if (!level.ok()) {
        state.SkipWithError("level1 did not load");
        return;
    }
    platform::CheckpointRecorder checkpoints;
    for (auto _ : state) {
        level.engine().step();
        auto snapshot = platform::StateSnapshot::take(level.engine());
        auto checkpoint = checkpoints.record(snapshot);
        benchmark::DoNotOptimize(checkpoint.stateHash);
    }
    state.counters["objects"] =
        static_cast<double>(platform::StateSnapshot::take(level.engine()).entities().size());
}
BENCHMARK(BM_CheckpointLevel1)->Unit(benchmark::kMicrosecond);

// One frame of level 1 with the recorder on and a key going down or up before it (the
// recorder's own share is the difference to BM_FrameLevel1). Target: median at most 10 us more
// than without.
void frames(benchmark::State& state, bool record) {
    Level level(record);
    if (!level.ok()) {
        state.SkipWithError("level1 did not load");
        return;
    }
    bool down = false;
    for (auto _ : state) {
        down = !down;
        level.engine().input().queueKey(platform::Key::Up, down);
        level.engine().step();
    }
    if (record) {
        state.counters["bytes/frame"] = static_cast<double>(level.recorder()->size()) /
                                        static_cast<double>(level.recorder()->frames());
    }
}
void BM_FrameLevel1(benchmark::State& state) {
    frames(state, false);
}
void BM_RecordedFrameLevel1(benchmark::State& state) {
    frames(state, true);
}
BENCHMARK(BM_FrameLevel1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordedFrameLevel1)->Unit(benchmark::kMicrosecond);

// The fingerprint of the game's content folder (every file read and hashed). Target: median at
// most 50 ms.
void BM_ContentFingerprint(benchmark::State& state) {
    platform::ContentFingerprint f;
    std::string error;
    for (auto _ : state) {
        if (!platform::ContentFingerprint::compute(fs::path(MP_SOURCE_DIR) / "content", f, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(f.hash);
    }
    state.counters["MB"] = static_cast<double>(f.bytes) / (1 << 20);
}
BENCHMARK(BM_ContentFingerprint)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
