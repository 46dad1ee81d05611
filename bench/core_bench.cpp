#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/store/Prefs.h"

namespace {

namespace fs = std::filesystem;

// A store in its own temporary folder, removed afterwards.
class TempStore {
public:
    TempStore() {
        std::string pattern = (fs::temp_directory_path() / "mp-bench-prefs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            dir_ = pattern;
            prefs_ = platform::Prefs::open(dir_ / "prefs.db");
        }
    }
    ~TempStore() {
        prefs_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;

    platform::Prefs* prefs() const { return prefs_.get(); }

private:
    fs::path dir_;
    std::unique_ptr<platform::Prefs> prefs_;
};

// One durable write (WAL, synchronous FULL) on a store holding a typical save's worth of keys.
// Target: median at most 1 ms; the "median_ms" counter is the median of single writes.
void BM_PrefsWrite(benchmark::State& state) {
    TempStore store;
    platform::Prefs* prefs = store.prefs();
    if (prefs == nullptr || !prefs->persistent()) {
        state.SkipWithError("cannot open a store in the temporary folder");
        return;
    }
    for (int i = 0; i < 200; ++i) {
        prefs->setInt("progress/level-" + std::to_string(i), i);
    }
    std::vector<double> samples;
    samples.reserve(1 << 16);
    int value = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        prefs->setInt("score/best", ++value);
        auto stop = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    if (!samples.empty()) {
        auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        std::nth_element(samples.begin(), middle, samples.end());
        state.counters["median_ms"] = *middle;
    }
}
BENCHMARK(BM_PrefsWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
