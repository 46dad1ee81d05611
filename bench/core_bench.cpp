/*
 * Measures a durable preference write, a frame over many updating components, spawning and
 * destroying template copies, and loading a large scene. Each benchmark builds its fixture before
 * the timed loop, with the store or the engine's content in a temporary folder of its own. Small
 * component types defined here serve as the workload; BenchEngine registers them by name, and the
 * scene file written for the load benchmark refers to them by those names.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fstream>

#include "BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"

namespace {

namespace fs = std::filesystem;

// A store in its own temporary folder, removed afterwards.
class TempStore {
public:
    // Without a folder prefs_ stays null, which the benchmark checks through prefs() before it
    // writes.
    TempStore() {
        if (dir_.ok()) {
            prefs_ = platform::Prefs::open(dir_.path() / "prefs.db");
        }
    }

    platform::Prefs* prefs() const { return prefs_.get(); }

private:
    // Declared before prefs_ so that it is destroyed after it: the store is closed before its
    // folder goes.
    bench::ScratchDir dir_{"prefs"};
    std::unique_ptr<platform::Prefs> prefs_;
};

// One durable write (WAL, synchronous FULL) on a store holding a typical save's worth of keys.
// Target: median at most 1 ms; the "median_ms" counter is the median of single writes.
void BM_PrefsWrite(benchmark::State& state) {
    TempStore store;
    platform::Prefs* prefs = store.prefs();
    // Without a store that reports itself persistent the figure would not be that of a durable
    // write, so the run is skipped with an error.
    if (prefs == nullptr || !prefs->persistent()) {
        state.SkipWithError("cannot open a store in the temporary folder");
        return;
    }
    for (int i = 0; i < 200; ++i) {
        prefs->setInt("progress/level-" + std::to_string(i), i);
    }
    std::vector<double> samples;
    // Room for 65,536 samples up front keeps the vector from growing during most runs. push_back
    // also stands after `stop`, so a growth would not enter a sample.
    samples.reserve(1 << 16);
    int value = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Counting up means that no write repeats the value the key already holds.
        prefs->setInt("score/best", ++value);
        auto stop = std::chrono::steady_clock::now();
        samples.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
    }
    if (!samples.empty()) {
        // nth_element puts just the middle sample in its place, which is cheaper than a full sort.
        // For an even count it is the upper of the two middle ones: of 10 samples, the sixth
        // smallest. The guard above matters because an empty vector has no element to read.
        auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
        std::nth_element(samples.begin(), middle, samples.end());
        state.counters["median_ms"] = *middle;
    }
}
BENCHMARK(BM_PrefsWrite)->Unit(benchmark::kMicrosecond);

// ---- frame, spawn and load costs of the object model ----

struct Spin : platform::Component {
    float angle = 0;
    // The one update() among these component types, kept tiny so that the frame benchmark shows
    // mostly the engine's cost per object.
    void update() override { angle += engine().time().deltaTime(); }
    static void describe(platform::TypeInfo<Spin>& t) { t.field("angle", &Spin::angle); }
};

struct Health : platform::Component {
    float current = 100;
    // Points at another object: the spawn benchmark aims it at a child inside the template, and
    // the scene file fills it by name.
    platform::Ref<platform::SceneObject> bar;
    static void describe(platform::TypeInfo<Health>& t) {
        t.field("current", &Health::current).field("bar", &Health::bar);
    }
};

struct Tagger : platform::Component {
    std::string label = "bullet";
    int hits = 0;
    static void describe(platform::TypeInfo<Tagger>& t) {
        t.field("label", &Tagger::label).field("hits", &Tagger::hits);
    }
};

// A headless engine over a temporary content folder, logging nowhere.
class BenchEngine {
public:
    // The types are registered before a scene can name them. The scenes folder is made here
    // because an ofstream does not create missing folders.
    BenchEngine() {
        platform::Log::setEcho(false);
        platform::TypeRegistry::instance().add<Spin>("Spin");
        platform::TypeRegistry::instance().add<Health>("Health");
        platform::TypeRegistry::instance().add<Tagger>("Tagger");
        fs::create_directories(dir_.path() / "scenes");
        platform::EngineOptions options;
        options.contentDir = dir_.path();
        engine_ = std::make_unique<platform::Engine>(options);
    }
    // The engine goes first, while its content folder still exists, and the log capture is cleared
    // after its teardown.
    ~BenchEngine() {
        engine_.reset();
        platform::Log::clearCapture();
    }
    platform::Engine& operator*() { return *engine_; }
    platform::Engine* operator->() { return engine_.get(); }
    const fs::path& dir() const { return dir_.path(); }

private:
    bench::ScratchDir dir_{"objects"};
    std::unique_ptr<platform::Engine> engine_;
};

// A whole frame of a scene with 10,000 active objects, one updating component each.
// Target: at most 1 ms.
void BM_Frame10kComponents(benchmark::State& state) {
    BenchEngine e;
    for (int i = 0; i < 10000; ++i) {
        e->world().createObject("Spinner").addComponent<Spin>();
    }
    // One step outside the loop keeps the first frame's start() work out of the timing.
    e->step();
    for (auto _ : state) {
        e->step();
    }
}
BENCHMARK(BM_Frame10kComponents)->Unit(benchmark::kMicrosecond);

// Spawning 1,000 copies of a three-component template, then destroying them (the end-of-frame
// flush included). Target: at most 2 ms for the pair.
void BM_SpawnDestroy1k(benchmark::State& state) {
    BenchEngine e;
    auto root = std::make_unique<platform::SceneObject>("Bullet");
    root->addComponent<Spin>();
    root->addComponent<Tagger>();
    auto& health = root->addComponent<Health>();
    auto bar = std::make_unique<platform::SceneObject>("Bar");
    // The reference is taken before the move, which leaves `bar` null. The object itself stays at
    // the same address when its owner changes, so the reference still holds.
    health.bar = platform::Ref<platform::SceneObject>(bar.get());
    root->addChild(std::move(bar));
    platform::Template bullet("Bullet", std::move(root));
    std::vector<platform::SceneObject*> spawned;
    spawned.reserve(1000);
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            spawned.push_back(&e->instantiate(bullet, glm::vec3(float(i), 0, 0)));
        }
        for (platform::SceneObject* o : spawned) {
            e->world().destroy(*o);
        }
        // No step() runs in this loop, so the flush is called by hand. The pointers in `spawned`
        // must not be used after it, hence the clear, which keeps the reserved room for the next
        // round.
        e->world().flushDestroys();
        spawned.clear();
    }
}
BENCHMARK(BM_SpawnDestroy1k)->Unit(benchmark::kMicrosecond);

// Loading a 5,000-object scene file: read, parse, build, awake and start.
// Target: at most 50 ms.
void BM_LoadScene5k(benchmark::State& state) {
    BenchEngine e;
    {
        // The enclosing block closes the stream, so the whole file is on disk before the scene is
        // loaded.
        std::ofstream out(e.dir() / "scenes" / "big.json");
        out << "{\"objects\": [\n";
        for (int i = 0; i < 5000; ++i) {
            out << (i ? ",\n" : "") << "{\"name\": \"Object" << i << "\", \"position\": [" << i
                << ", 0, 1], \"rotation\": [0, " << (i % 360) << ", 0], \"components\": ["
                << "{\"type\": \"Spin\", \"angle\": " << i << "}";
            // Half of the objects, 2,500, also get a Health whose bar names the object it sits on:
            // Object4 refers to "Object4". This puts the lookup of references into the measured
            // load.
            if (i % 2 == 0) {
                out << ", {\"type\": \"Health\", \"current\": 50, \"bar\": {\"ref\": \"Object" << i
                    << "\"}}";
            }
            out << "]}";
        }
        out << "]}\n";
        std::ofstream(e.dir() / "registry.json") << R"({"scenes": ["empty", "big"]})";
        std::ofstream(e.dir() / "scenes" / "empty.json") << R"({"objects": []})";
    }
    std::string error;
    if (!e->scenes().loadRegistry(e.dir() / "registry.json", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!e->scenes().loadNow("big", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        e->step();  // start() for all of them
        // Going back to the empty scene outside the timing lets each round load the big scene from
        // the same state, not on top of the previous 5,000 objects.
        state.PauseTiming();
        e->scenes().loadNow("empty", error);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene5k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
