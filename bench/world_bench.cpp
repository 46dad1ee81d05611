// The world layer on the city stress scene (bench/stress/): the navigation bake, and the cached
// load a player waits for.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "StressLayout.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/nav/NavSceneBaker.h"
#include "platform/nav/NavigationModule.h"

namespace {

namespace fs = std::filesystem;

// A headless engine over a scratch folder holding the stress scene as a scene file.
class StressWorld {
public:
    StressWorld() {
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        std::string pattern = (fs::temp_directory_path() / "mp-bench-world-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "cannot make a scratch folder";
            return;
        }
        dir_ = pattern;
        fs::create_directories(dir_ / "content");
        fs::create_directories(dir_ / "data");
        bench::StressLayout layout;
        if (!bench::StressLayout::load(bench::StressLayout::defaultFile(), layout, error_)) {
            return;
        }
        text_ = layout.sceneJson(true);
        std::ofstream(dir_ / "content" / "stress.json") << text_;
        std::ofstream(dir_ / "content" / "empty.json") << R"({"objects": []})";
        platform::EngineOptions options;
        options.contentDir = dir_ / "content";
        options.dataDir = dir_ / "data";
        options.logToFile = false;
        engine_ = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine_);
    }
    ~StressWorld() {
        engine_.reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        platform::Log::clearCapture();
    }

    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }
    platform::Engine& engine() { return *engine_; }
    const std::string& sceneText() const { return text_; }
    fs::path scene(const char* name) const { return dir_ / "content" / name; }

private:
    fs::path dir_;
    std::string error_;
    std::string text_;
    std::unique_ptr<platform::Engine> engine_;
};

// The navigation bake of the stress city from its prepared objects with its settings (the
// defaults: watershed regions, tiles of 128 cells): reading the static colliders, Recast's
// pipeline and the Detour mesh, no cache. Goal: at most 110 ms.
void BM_StressBake(benchmark::State& state) {
    StressWorld w;
    if (!w.ok()) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    std::string error;
    platform::SceneBuilder builder(w.engine().templates());
    if (!builder.buildScene("stress.json", w.sceneText(), roots, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::NavSceneBaker baker(w.engine().contentDir(), {});
    std::shared_ptr<platform::NavSceneMesh> mesh;
    for (auto _ : state) {
        mesh = baker.prepare("stress", roots);
        benchmark::DoNotOptimize(mesh.get());
    }
    if (mesh->mesh == nullptr) {
        state.SkipWithError("the stress city baked no navigation mesh");
        return;
    }
    state.counters["polygons"] = double(mesh->mesh->polygonCount());
    state.counters["vertices"] = double(mesh->mesh->vertexCount());
    state.counters["tiles"] = double(mesh->mesh->tileCount());
}
BENCHMARK(BM_StressBake)->Unit(benchmark::kMillisecond);

// The same bake with other region kinds and tile sizes, to show what the settings cost:
// arguments are the region kind (0 watershed, 1 monotone, 2 layers) and the tile size in cells
// (0: one tile). Tiles bake on two threads where the process may use two cores.
void BM_StressBakeVariant(benchmark::State& state) {
    StressWorld w;
    if (!w.ok()) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    std::string error;
    platform::SceneBuilder builder(w.engine().templates());
    if (!builder.buildScene("stress.json", w.sceneText(), roots, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (const auto& root : roots) {
        if (auto* s = root->getComponent<platform::NavMeshSettings>()) {
            s->regions = platform::NavRegionKind(state.range(0));
            s->tileSize = int(state.range(1));
        }
    }
    platform::NavSceneBaker baker(w.engine().contentDir(), {});
    std::shared_ptr<platform::NavSceneMesh> mesh;
    for (auto _ : state) {
        mesh = baker.prepare("stress", roots);
        benchmark::DoNotOptimize(mesh.get());
    }
    if (mesh->mesh == nullptr) {
        state.SkipWithError("the stress city baked no navigation mesh");
        return;
    }
    state.counters["polygons"] = double(mesh->mesh->polygonCount());
    state.counters["vertices"] = double(mesh->mesh->vertexCount());
    state.counters["tiles"] = double(mesh->mesh->tileCount());
}
BENCHMARK(BM_StressBakeVariant)
    ->ArgNames({"regions", "tile"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 128})
    ->Args({2, 128})
    ->Unit(benchmark::kMillisecond);

// What a player waits for: the layout file read and parsed (all 450 actors and their
// way-points), the scene file made from it read, parsed and built, its navigation mesh read
// from the disk cache, and the scene made live with its 200 walkers in the crowd. Goal: at most
// 20 ms.
void BM_StressLoadCached(benchmark::State& state) {
    StressWorld w;
    if (!w.ok()) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    std::string error;
    platform::Engine& e = w.engine();
    if (!e.scenes().loadFileNow(w.scene("stress.json"), error)) {  // bakes and caches
        state.SkipWithError(error.c_str());
        return;
    }
    auto* nav = e.module<platform::NavigationModule>();
    for (auto _ : state) {
        state.PauseTiming();
        e.scenes().loadFileNow(w.scene("empty.json"), error);
        state.ResumeTiming();
        bench::StressLayout layout;
        if (!bench::StressLayout::load(bench::StressLayout::defaultFile(), layout, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::ofstream(w.scene("stress.json"), std::ios::trunc) << layout.sceneJson(true);
        if (!e.scenes().loadFileNow(w.scene("stress.json"), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    if (!nav->meshFromCache()) {
        state.SkipWithError("the navigation mesh did not come from the cache");
        return;
    }
    state.counters["polygons"] = double(nav->polygonCount());
    state.counters["agents"] = double(nav->activeAgentCount());
}
BENCHMARK(BM_StressLoadCached)->Unit(benchmark::kMillisecond);

// One physics step of the crowd alone: the stress city's 200 walkers as navigation agents with
// avoidance, each walking its way-points and heading for the next within 0.2 m of one. What
// the navigation side costs a frame of BM_StressScene; the argument is the avoidance quality.
void BM_StressCrowdStep(benchmark::State& state) {
    StressWorld w;
    bench::StressLayout layout;
    std::string error;
    if (!w.ok() || !bench::StressLayout::load(bench::StressLayout::defaultFile(), layout, error)) {
        state.SkipWithError(w.ok() ? error.c_str() : w.error().c_str());
        return;
    }
    platform::Engine& e = w.engine();
    if (!e.scenes().loadFileNow(w.scene("stress.json"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* nav = e.module<platform::NavigationModule>();
    platform::SceneObject* group = e.world().find("Walkers");
    std::vector<platform::NavMeshAgent*> agents;
    for (const auto& child : group->children()) {
        auto* a = child->getComponent<platform::NavMeshAgent>();
        a->avoidanceQuality = int(state.range(0));
        a->autoBraking = false;
        agents.push_back(a);
    }
    std::vector<std::size_t> next(agents.size(), 0);
    auto steer = [&] {
        for (std::size_t i = 0; i < agents.size(); ++i) {
            const auto& points = layout.walkers[i].waypoints;
            const glm::vec3 p = agents[i]->node().position();
            const glm::vec3& goal = points[next[i]];
            if (glm::length(glm::vec2(p.x - goal.x, p.z - goal.z)) < 0.2f) {
                next[i] = (next[i] + 1) % points.size();
            }
            agents[i]->setDestination(points[next[i]]);
        }
    };
    for (int i = 0; i < 120; ++i) {
        steer();
        nav->fixedStep(e);
    }
    std::size_t reached = 0;
    for (auto _ : state) {
        steer();
        nav->fixedStep(e);
    }
    for (std::size_t n : next) {
        reached += n;
    }
    state.counters["agents"] = double(nav->activeAgentCount());
    state.counters["waypoints_reached"] = double(reached);
}
BENCHMARK(BM_StressCrowdStep)
    ->ArgName("quality")
    ->Arg(0)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
