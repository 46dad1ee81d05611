// What the reliability guards cost: a backup copy of the progress store after a frame that
// changed it, and the depth-checked JSON parse every data file goes through.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/core/JsonText.h"
#include "platform/store/Prefs.h"

namespace {

namespace fs = std::filesystem;

std::string levelScene() {
    std::ifstream in(fs::path(MP_SOURCE_DIR) / "content" / "scenes" / "level1.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One backup copy (online backup, integrity check, fsync, rename, folder fsync) of a store with
// a full game's worth of keys. Target: median at most 5 ms, so a won level's frame never drops
// more than a few frames on a phone.
void BM_PrefsBackupCopy(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "mp-bench-backup-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path dir = pattern;
    {
        auto prefs = platform::Prefs::open(dir / "prefs.db");
        for (int i = 0; i < 40; ++i) {
            prefs->setInt("Key" + std::to_string(i), i);
        }
        std::string error;
        int coins = 0;
        for (auto _ : state) {
            prefs->setInt("CashPref", ++coins);
            if (!prefs->backupNow(error)) {
                state.SkipWithError(error.c_str());
                break;
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_PrefsBackupCopy)->Unit(benchmark::kMillisecond);

// The level scene parsed as every data file is (depth counted, faults kept), against nlohmann's
// plain parse: the guard should cost next to nothing.
void BM_JsonTextParseLevel(benchmark::State& state) {
    const std::string text = levelScene();
    for (auto _ : state) {
        nlohmann::json doc;
        std::string error;
        benchmark::DoNotOptimize(platform::JsonText::parse("level1.json", text, doc, error));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_JsonTextParseLevel)->Unit(benchmark::kMicrosecond);

void BM_PlainJsonParseLevel(benchmark::State& state) {
    const std::string text = levelScene();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_PlainJsonParseLevel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
