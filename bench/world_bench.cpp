// The world layer on the city stress scene (bench/stress/): the navigation bake, the cached
// load a player waits for, and the whole workload run by the engine (BM_StressScene) and
// straight on the libraries (BM_StressFloor).
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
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
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace {

namespace fs = std::filesystem;

// ---- the workload's game side, as a game writes it: components on the scene's objects ----

// The stress run's rules (bench/stress/README.md).
constexpr float kWaypointReach = 0.2f;  // a walker goes on to its next way-point this close
constexpr int kFirePeriodFrames = 24;   // a gunner fires every 0.4 s
constexpr float kMuzzleDistance = 0.5f;
constexpr float kBulletSpeed = 100.0f;
constexpr float kBulletRay = 1.3f;  // each bullet looks this far ahead every physics step
constexpr int kBulletSteps = 250;   // and is gone after 5 s
constexpr float kCarSpeed = 10.0f;

// What the run did, over the frames a benchmark measures.
struct Tally {
    long fired = 0;
    long rayHits = 0;
    long expired = 0;
    long waypoints = 0;
};
Tally tally;

// Where gunner g looks at game time t.
glm::vec3 gunnerAim(float t, float phase) {
    const float a = 0.5f * t + phase;
    return {60.0f * std::cos(a), 40.0f, 60.0f * std::sin(a)};
}

/// Walks its agent through its way-points, over and over.
class StressWalker : public platform::Component {
public:
    std::vector<glm::vec3> waypoints;

    static void describe(platform::TypeInfo<StressWalker>& t) {
        t.field("waypoints", &StressWalker::waypoints);
    }

    void start() override {
        agent_ = getComponent<platform::NavMeshAgent>();
        if (agent_ != nullptr && !waypoints.empty()) {
            agent_->setDestination(waypoints[0]);
        }
    }

    // Checked every physics step, when the crowd has moved the agent.
    void fixedUpdate() override {
        if (agent_ == nullptr || waypoints.empty()) {
            return;
        }
        const glm::vec3 p = node().position();
        const glm::vec3& goal = waypoints[next_];
        const float dx = p.x - goal.x, dz = p.z - goal.z;
        if (dx * dx + dz * dz < kWaypointReach * kWaypointReach) {
            next_ = (next_ + 1) % waypoints.size();
            agent_->setDestination(waypoints[next_]);
            ++tally.waypoints;
        }
    }

private:
    platform::NavMeshAgent* agent_ = nullptr;  // on the same object: it goes when we go
    std::size_t next_ = 0;
};

/// Turns toward its sweeping aim every frame and fires a bullet every 24 frames.
class StressGunner : public platform::Component {
public:
    /// 2πg/50 for gunner g.
    float phase = 0;
    /// Fires in the frames whose number, counted from its first, leaves this over 24.
    int fireOffsetFrames = 0;
    std::string bulletTemplate = "StressBullet";

    static void describe(platform::TypeInfo<StressGunner>& t) {
        t.field("phase", &StressGunner::phase)
            .field("fireOffsetFrames", &StressGunner::fireOffsetFrames)
            .field("bulletTemplate", &StressGunner::bulletTemplate);
    }

    void start() override { bullet_ = engine().findTemplate(bulletTemplate); }

    void update() override {
        node().lookAt(gunnerAim(engine().time().time(), phase));
        if (frame_++ % kFirePeriodFrames == fireOffsetFrames && bullet_ != nullptr) {
            const glm::vec3 dir = node().forward();
            platform::SceneObject& b = engine().instantiate(
                *bullet_, node().position() + dir * kMuzzleDistance, node().rotation());
            if (auto* body = b.getComponent<platform::Rigidbody>()) {
                body->velocity = dir * kBulletSpeed;
            }
            ++tally.fired;
        }
    }

private:
    std::shared_ptr<const platform::Template> bullet_;
    long frame_ = 0;
};

/// Looks 1.3 m ahead along its flight every physics step; gone on a hit or after 250 steps.
class StressBullet : public platform::Component {
public:
    void start() override {
        body_ = getComponent<platform::Rigidbody>();
        rayLayers_ = platform::Physics::layerMask({"World", "Walker", "Vehicle"});
    }

    void fixedUpdate() override {
        if (body_ == nullptr) {
            return;
        }
        if (platform::Physics::raycast(node().position(), body_->velocity, kBulletRay, nullptr,
                                       rayLayers_)) {
            ++tally.rayHits;
            engine().world().destroy(object());
        } else if (++steps_ >= kBulletSteps) {
            ++tally.expired;
            engine().world().destroy(object());
        }
    }

private:
    platform::Rigidbody* body_ = nullptr;
    platform::LayerMask rayLayers_ = 0;
    int steps_ = 0;
};

/// Drives its kinematic car round its loop at a steady speed, facing the way it goes.
class StressCarDriver : public platform::Component {
public:
    std::vector<glm::vec3> loop;
    /// The loop point the car starts at; it heads first for the one after it.
    int startIndex = 0;
    float speed = kCarSpeed;
    /// Height of the node above the loop points.
    float rideHeight = 0;

    static void describe(platform::TypeInfo<StressCarDriver>& t) {
        t.field("loop", &StressCarDriver::loop)
            .field("start", &StressCarDriver::startIndex)
            .field("speed", &StressCarDriver::speed)
            .field("rideHeight", &StressCarDriver::rideHeight);
    }

    void start() override {
        if (!loop.empty()) {
            next_ = std::size_t(startIndex + 1) % loop.size();
        }
    }

    // At the physics rate: the body takes exactly one move a step.
    void fixedUpdate() override {
        if (loop.size() < 2) {
            return;
        }
        float left = speed * engine().time().fixedDeltaTime();
        glm::vec3 p = node().position();
        for (std::size_t turns = 0; turns < loop.size(); ++turns) {
            const glm::vec3 goal = loop[next_] + glm::vec3(0, rideHeight, 0);
            const glm::vec3 d = goal - p;
            const float len = glm::length(d);
            if (len > 1e-6f) {
                heading_ = d / len;
            }
            if (len > left) {
                p += heading_ * left;
                break;
            }
            p = goal;
            left -= len;
            next_ = (next_ + 1) % loop.size();
        }
        node().setPosition(p);
        node().setRotation(glm::angleAxis(std::atan2(heading_.x, heading_.z), glm::vec3(0, 1, 0)));
    }

private:
    std::size_t next_ = 1;
    glm::vec3 heading_{0, 0, 1};
};

void registerStressTypes() {
    platform::TypeRegistry& r = platform::TypeRegistry::instance();
    r.add<StressWalker>("StressWalker");
    r.add<StressGunner>("StressGunner");
    r.add<StressBullet>("StressBullet");
    r.add<StressCarDriver>("StressCarDriver");
}

// Peak resident memory from here on: the kernel's high-water mark is reset where it can be
// (Linux 4.0 and later), otherwise the process's peak so far stands.
void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A headless engine over a scratch folder holding the stress scene as a scene file.
class StressWorld {
public:
    StressWorld() {
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        registerStressTypes();
        if (!dir_.ok()) {
            error_ = "cannot make a scratch folder";
            return;
        }
        fs::create_directories(dir_.path() / "content" / "templates");
        fs::create_directories(dir_.path() / "content" / "physics");
        fs::create_directories(dir_.path() / "data");
        bench::StressLayout layout;
        if (!bench::StressLayout::load(bench::StressLayout::defaultFile(), layout, error_)) {
            return;
        }
        text_ = layout.sceneJson(true);
        std::ofstream(dir_.path() / "content" / "stress.json") << text_;
        std::ofstream(dir_.path() / "content" / "empty.json") << R"({"objects": []})";
        std::ofstream(dir_.path() / "content" / "workload.json") << layout.workloadSceneJson();
        std::ofstream(dir_.path() / "content" / "templates" / "StressBullet.json")
            << bench::StressLayout::bulletTemplateJson();
        std::ofstream(dir_.path() / "content" / "physics" / "layers.json")
            << bench::StressLayout::layersJson();
        layout_ = std::move(layout);
        platform::EngineOptions options;
        options.contentDir = dir_.path() / "content";
        options.dataDir = dir_.path() / "data";
        options.logToFile = false;
        engine_ = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine_);
    }
    ~StressWorld() {
        engine_.reset();
        platform::Log::clearCapture();
    }

    const std::string& error() const { return error_; }
    bool ok() const { return error_.empty(); }
    platform::Engine& engine() { return *engine_; }
    const bench::StressLayout& layout() const { return layout_; }
    fs::path scene(const char* name) const { return dir_.path() / "content" / name; }

    /// The stress city's objects built from its scene text but not made live: what the
    /// navigation baker reads in scene preparation. False, with error() set, when it fails.
    bool buildRoots(std::vector<std::unique_ptr<platform::SceneObject>>& roots) {
        platform::SceneBuilder builder(engine_->templates());
        return builder.buildScene("stress.json", text_, roots, error_);
    }

private:
    bench::ScratchDir dir_{"world"};
    std::string error_;
    std::string text_;
    bench::StressLayout layout_;
    std::unique_ptr<platform::Engine> engine_;
};

// The size of a bake of the stress city in the counters; a bake that made no mesh skips the run.
void bakedMeshCounters(benchmark::State& state, const platform::NavSceneMesh& baked) {
    if (baked.mesh == nullptr) {
        state.SkipWithError("the stress city baked no navigation mesh");
        return;
    }
    state.counters["polygons"] = double(baked.mesh->polygonCount());
    state.counters["vertices"] = double(baked.mesh->vertexCount());
    state.counters["tiles"] = double(baked.mesh->tileCount());
}

// The navigation bake of the stress city from its prepared objects with its settings (the
// defaults: watershed regions, tiles of 128 cells): reading the static colliders, Recast's
// pipeline and the Detour mesh, no cache. Goal: at most 110 ms.
void BM_StressBake(benchmark::State& state) {
    StressWorld w;
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    if (!w.ok() || !w.buildRoots(roots)) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    platform::NavSceneBaker baker(w.engine().contentDir(), {});
    std::shared_ptr<platform::NavSceneMesh> mesh;
    for (auto _ : state) {
        mesh = baker.prepare("stress", roots);
        benchmark::DoNotOptimize(mesh.get());
    }
    bakedMeshCounters(state, *mesh);
}
BENCHMARK(BM_StressBake)->Unit(benchmark::kMillisecond);

// The same bake with other region kinds and tile sizes, to show what the settings cost:
// arguments are the region kind (0 watershed, 1 monotone, 2 layers) and the tile size in cells
// (0: one tile). Tiles bake on two threads where the process may use two cores.
void BM_StressBakeVariant(benchmark::State& state) {
    StressWorld w;
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    if (!w.ok() || !w.buildRoots(roots)) {
        state.SkipWithError(w.error().c_str());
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
    bakedMeshCounters(state, *mesh);
}
BENCHMARK(BM_StressBakeVariant)
    ->ArgNames({"regions", "tile"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 128})
    ->Args({2, 128})
    ->Unit(benchmark::kMillisecond);

// What a player waits for: the whole workload's scene file (the one BM_StressScene runs: the
// city, 200 walker agents with capsule bodies and their way-points, 50 gunners and 100 cars)
// read, parsed and built, its navigation mesh read from the disk cache, and the scene made live
// with its walkers in the crowd. The scene file is written from the layout once, before the
// clock runs: a game ships its scene files. Goal: at most 20 ms.
void BM_StressLoadCached(benchmark::State& state) {
    StressWorld w;
    if (!w.ok()) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    std::string error;
    platform::Engine& e = w.engine();
    if (!e.scenes().loadFileNow(w.scene("workload.json"), error)) {  // bakes and caches
        state.SkipWithError(error.c_str());
        return;
    }
    auto* nav = e.module<platform::NavigationModule>();
    for (auto _ : state) {
        state.PauseTiming();
        e.scenes().loadFileNow(w.scene("empty.json"), error);
        state.ResumeTiming();
        if (!e.scenes().loadFileNow(w.scene("workload.json"), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    if (!nav->meshFromCache()) {
        state.SkipWithError("the navigation mesh did not come from the cache");
        return;
    }
    if (nav->activeAgentCount() != int(w.layout().walkers.size())) {
        state.SkipWithError("not every walker joined the crowd");
        return;
    }
    state.counters["polygons"] = double(nav->polygonCount());
    state.counters["agents"] = double(nav->activeAgentCount());
    state.counters["physics_objects"] =
        double(e.module<platform::PhysicsModule>()->dynamicsWorld().getNumCollisionObjects());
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

// ---- the whole workload ----

constexpr int kWarmupFrames = 120;
constexpr int kFramesPerIteration = 60;  // one second of game time
// 60 iterations: the README's 3600 measured frames, a minute of game time.
constexpr int kIterations = 60;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double medianOf(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The frame times, and the medians of the frames with a physics step and of those without
// (5 of 6 frames hold one), as the peer's figures are given.
void frameCounters(benchmark::State& state, std::vector<double> ms,
                   const std::vector<bool>& stepped) {
    if (ms.empty()) {
        return;
    }
    std::vector<double> withStep, without;
    double sum = 0;
    for (std::size_t i = 0; i < ms.size(); ++i) {
        sum += ms[i];
        (stepped[i] ? withStep : without).push_back(ms[i]);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["frame_median_ms"] = ms[ms.size() / 2];
    state.counters["frame_mean_ms"] = sum / double(ms.size());
    state.counters["frame_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["step_frame_median_ms"] = medianOf(withStep);
    state.counters["idle_frame_median_ms"] = medianOf(without);
}

// What the bullets and walkers did, scaled to a minute of game time (the peer's figures are per
// minute).
void bulletCounters(benchmark::State& state, std::size_t frames, std::size_t alive) {
    const double perMinute = 3600.0 / double(std::max<std::size_t>(frames, 1));
    state.counters["fired_per_60s"] = double(tally.fired) * perMinute;
    state.counters["ray_hits_per_60s"] = double(tally.rayHits) * perMinute;
    state.counters["bullets_alive"] = double(alive);
    state.counters["waypoints_per_60s"] = double(tally.waypoints) * perMinute;
}

// The stress scene as the game would run it: the workload's scene file (static city, 200 walker
// agents with capsule bodies, 50 gunners, 100 cars) loaded and its navigation mesh baked,
// bullets instanced from a template, everything done by components and the engine's modules,
// each frame one Engine::step() of 1/60 s with physics at 50 Hz, nothing drawn. Goals on one
// core: median frame at most 2.2 ms, mean at most 1.8 ms, at most 1.3 × BM_StressFloor, peak
// resident memory at most 150 MB.
//
// Walkers are kinematic capsules that follow their agents rather than character capsules: the
// crowd already keeps every agent on the navigation mesh (baked for their radius, so the capsule
// never reaches into a building) and apart from the others (avoidance and separation), which is
// how they meet the world and each other; the bodies are what bullets and rays hit. A character
// capsule's move costs about 5 µs (1 ms a frame for 200 walkers) and would fight the crowd over
// where the walker stands. Cars are kinematic boxes too, held to the streets by their loops. Two
// kinematic bodies, or a kinematic body and scenery, never make a contact pair, so walkers and
// cars cost the physics step nothing but their place in the broad phase.
void BM_StressScene(benchmark::State& state) {
    platform::Log::clearCapture();
    resetPeakMemory();
    StressWorld w;
    if (!w.ok()) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    platform::Engine& e = w.engine();
    std::string error;
    if (!e.scenes().loadFileNow(w.scene("workload.json"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* nav = e.module<platform::NavigationModule>();
    if (nav->activeAgentCount() != int(w.layout().walkers.size())) {
        state.SkipWithError("not every walker joined the crowd");
        return;
    }
    for (int i = 0; i < kWarmupFrames; ++i) {
        e.step();
    }
    tally = {};
    auto* physics = e.module<platform::PhysicsModule>();
    std::vector<double> ms;
    std::vector<bool> stepped;
    ms.reserve(std::size_t(kIterations) * kFramesPerIteration);
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i) {
            const std::uint64_t steps = physics->stepCount();
            const Clock::time_point t0 = Clock::now();
            e.step();
            ms.push_back(millisecondsSince(t0));
            stepped.push_back(physics->stepCount() != steps);
        }
    }
    // A run that went wrong (a collider refused, an agent off the mesh) says so rather than
    // timing less work.
    for (const platform::LogLine& line : platform::Log::captured()) {
        if (line.level != platform::LogLevel::Info) {
            state.SkipWithError(line.text.c_str());
            return;
        }
    }
    frameCounters(state, ms, stepped);
    bulletCounters(state, ms.size(), e.world().findObjectsOfType<StressBullet>().size());
    state.counters["physics_objects"] = double(physics->dynamicsWorld().getNumCollisionObjects());
    state.counters["peak_rss_mb"] = peakMemoryMb();
}
BENCHMARK(BM_StressScene)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

/// The same workload written straight on Bullet and DetourCrowd, with no engine objects or
/// components: the floor BM_StressScene is held against. It does what the engine does for the
/// scene and no more: the same bodies and shapes, the same crowd settings, one closest-hit ray
/// per bullet and step, the same frame and step timing. Which pairs may meet is said with
/// Bullet's group and mask bits the way a hand-written game would: only pairs in which a
/// body responds (bullets against the rest) reach the narrow phase.
class StressFloor {
public:
    enum Group : int { kWorld = 1, kWalker = 2, kVehicle = 4, kBullet = 8 };

    StressFloor()
        : dispatcher_(&config_),
          broadphase_(makeBroadphase()),
          world_(&dispatcher_, broadphase_.get(), &solver_, &config_),
          walkerShape_(0.4f, 1.0f),  // radius and the length between the caps: 1.8 m in all
          carShape_(btVector3(1.0f, 0.75f, 2.25f)),
          bulletShape_(0.1f) {
        world_.setGravity(btVector3(0, -9.81f, 0));
        world_.setForceUpdateAllAabbs(false);
    }
    // The broad phase as the engine sets it up (platform/physics/BulletWorld.cpp): pairs found
    // once a step, tree against tree.
    static std::unique_ptr<btBroadphaseInterface> makeBroadphase() {
        auto b = std::make_unique<btDbvtBroadphase>();
        b->m_deferedcollide = true;
        return b;
    }

    ~StressFloor() {
        for (Bullet& b : bullets_) {
            world_.removeRigidBody(b.body.get());
        }
        for (auto& body : movers_) {
            world_.removeRigidBody(body.get());
        }
        for (auto& o : statics_) {
            world_.removeCollisionObject(o.get());
        }
        dtFreeCrowd(crowd_);
    }

    bool build(const bench::StressLayout& layout, platform::NavMesh& mesh, std::string& error) {
        layout_ = &layout;
        auto addStatic = [&](const bench::StressLayout::Box& b) {
            auto shape = std::make_unique<btBoxShape>(bt(b.size * 0.5f));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shape.get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(b.center)));
            // Asleep, scenery stays in the broad phase's tree of things that never move.
            o->forceActivationState(ISLAND_SLEEPING);
            world_.addCollisionObject(o.get(), kWorld, kBullet);
            shapes_.push_back(std::move(shape));
            statics_.push_back(std::move(o));
        };
        addStatic(layout.ground);
        for (const auto& b : layout.buildings) {
            addStatic(b);
        }

        crowd_ = dtAllocCrowd();
        if (crowd_ == nullptr || !crowd_->init(512, 1.0f, &mesh.detour())) {
            error = "cannot make the crowd";
            return false;
        }
        dtObstacleAvoidanceParams avoid;
        std::memcpy(&avoid, crowd_->getObstacleAvoidanceParams(0), sizeof(avoid));
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 2;
        crowd_->setObstacleAvoidanceParams(0, &avoid);
        dtCrowdAgentParams p;
        std::memset(&p, 0, sizeof(p));
        p.radius = 0.4f;
        p.height = 1.8f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = p.radius * 12.0f;
        p.pathOptimizationRange = p.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 0;
        for (const auto& wk : layout.walkers) {
            float at[3];
            dtPolyRef ref = 0;
            const float ext[3] = {1.4f, 2.0f, 1.4f};
            crowd_->getNavMeshQuery()->findNearestPoly(&wk.start.x, ext, crowd_->getFilter(0), &ref,
                                                       at);
            const int slot = ref != 0 ? crowd_->addAgent(at, &p) : -1;
            if (slot < 0) {
                error = "a walker is off the navigation mesh";
                return false;
            }
            auto body =
                kinematic(walkerShape_, glm::vec3(at[0], at[1], at[2]) + kWalkerLift, kWalker);
            walkers_.push_back({slot, body, 0});
            head(walkers_.back());
        }
        for (const auto& c : layout.cars) {
            Car car;
            car.loop = &c.loop;
            car.next = std::size_t(c.start + 1) % c.loop.size();
            car.at = c.loop[std::size_t(c.start)] + glm::vec3(0, kCarLift, 0);
            car.body = kinematic(carShape_, car.at, kVehicle);
            cars_.push_back(car);
        }
        btVector3 inertia(0, 0, 0);
        bulletShape_.calculateLocalInertia(1.0f, inertia);
        bulletInertia_ = inertia;
        return true;
    }

    void frame() {
        time_ += kFrame;
        accumulator_ = std::min(accumulator_ + kFrame, 8 * kStep);
        while (accumulator_ + 1e-9 >= kStep) {
            accumulator_ -= kStep;
            step();
        }
        for (const auto& g : layout_->gunners) {
            const glm::vec3 dir = glm::normalize(gunnerAim(float(time_), g.phase) - g.position);
            if (frame_ % kFirePeriodFrames == g.fireOffsetFrames) {
                fire(g.position + dir * kMuzzleDistance, dir * kBulletSpeed);
            }
        }
        ++frame_;
    }

    std::size_t bulletsAlive() const { return bullets_.size(); }
    int collisionObjects() const { return world_.getNumCollisionObjects(); }
    long stepCount() const { return steps_; }

private:
    struct Walker {
        int slot;
        btRigidBody* body;
        std::size_t next;
    };
    struct Car {
        const std::vector<glm::vec3>* loop;
        std::size_t next;
        glm::vec3 at;
        glm::vec3 heading{0, 0, 1};
        btRigidBody* body;
    };
    struct Bullet {
        std::unique_ptr<btRigidBody> body;
        int steps;
    };

    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr double kStep = 0.02;
    static constexpr float kStepF = 0.02f;
    static inline const glm::vec3 kWalkerLift{0, 0.1f + 0.9f, 0};  // the capsule's centre
    static constexpr float kCarLift = 0.1f + 0.75f;

    static btVector3 bt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }

    btRigidBody* kinematic(btCollisionShape& shape, const glm::vec3& at, int group) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &shape, btVector3(0, 0, 0));
        auto body = std::make_unique<btRigidBody>(info);
        body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setActivationState(DISABLE_DEACTIVATION);
        body->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(at)));
        world_.addRigidBody(body.get(), group, kBullet);
        movers_.push_back(std::move(body));
        return movers_.back().get();
    }

    void head(Walker& w) {
        const glm::vec3& goal =
            layout_->walkers[std::size_t(&w - walkers_.data())].waypoints[w.next];
        const float ext[3] = {3.0f, 2.0f, 3.0f};
        float at[3];
        dtPolyRef ref = 0;
        crowd_->getNavMeshQuery()->findNearestPoly(&goal.x, ext, crowd_->getFilter(0), &ref, at);
        if (ref != 0) {
            crowd_->requestMoveTarget(w.slot, ref, at);
        }
    }

    void fire(const glm::vec3& at, const glm::vec3& velocity) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &bulletShape_, bulletInertia_);
        info.m_startWorldTransform.setOrigin(bt(at));
        auto body = std::make_unique<btRigidBody>(info);
        body->setDamping(0, 0);
        body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        world_.addRigidBody(body.get(), kBullet, kWorld | kWalker | kVehicle);
        body->setGravity(btVector3(0, 0, 0));
        body->setLinearVelocity(bt(velocity));
        bullets_.push_back({std::move(body), 0});
        ++tally.fired;
    }

    void step() {
        // The walkers' way-points, from where the crowd left them.
        for (std::size_t i = 0; i < walkers_.size(); ++i) {
            Walker& w = walkers_[i];
            const float* p = crowd_->getAgent(w.slot)->npos;
            const glm::vec3& goal = layout_->walkers[i].waypoints[w.next];
            const float dx = p[0] - goal.x, dz = p[2] - goal.z;
            if (dx * dx + dz * dz < kWaypointReach * kWaypointReach) {
                w.next = (w.next + 1) % layout_->walkers[i].waypoints.size();
                head(w);
                ++tally.waypoints;
            }
        }
        // The cars along their loops.
        for (Car& c : cars_) {
            float left = kCarSpeed * kStepF;
            for (std::size_t turns = 0; turns < c.loop->size(); ++turns) {
                const glm::vec3 goal = (*c.loop)[c.next] + glm::vec3(0, kCarLift, 0);
                const glm::vec3 d = goal - c.at;
                const float len = glm::length(d);
                if (len > 1e-6f) {
                    c.heading = d / len;
                }
                if (len > left) {
                    c.at += c.heading * left;
                    break;
                }
                c.at = goal;
                left -= len;
                c.next = (c.next + 1) % c.loop->size();
            }
            const btQuaternion q(btVector3(0, 1, 0), std::atan2(c.heading.x, c.heading.z));
            c.body->setWorldTransform(btTransform(q, bt(c.at)));
        }
        // Each bullet's look ahead.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < bullets_.size(); ++i) {
            Bullet& b = bullets_[i];
            const btVector3 from = b.body->getWorldTransform().getOrigin();
            const btVector3 v = b.body->getLinearVelocity();
            const btVector3 to = from + v * (kBulletRay / v.length());
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            ray.m_collisionFilterGroup = kBullet;
            ray.m_collisionFilterMask = kWorld | kWalker | kVehicle;
            world_.rayTest(from, to, ray);
            bool gone = false;
            if (ray.hasHit()) {
                ++tally.rayHits;
                gone = true;
            } else if (++b.steps >= kBulletSteps) {
                ++tally.expired;
                gone = true;
            }
            if (gone) {
                world_.removeRigidBody(b.body.get());
                b.body.reset();
            } else {
                if (kept != i) {
                    bullets_[kept] = std::move(b);
                }
                ++kept;
            }
        }
        bullets_.resize(kept);
        // The walkers' capsules stand where the crowd put the walkers, facing their way.
        for (Walker& w : walkers_) {
            const dtCrowdAgent* a = crowd_->getAgent(w.slot);
            btTransform t = w.body->getWorldTransform();
            t.setOrigin(btVector3(a->npos[0], a->npos[1], a->npos[2]) + bt(kWalkerLift));
            if (a->vel[0] * a->vel[0] + a->vel[2] * a->vel[2] > 0.01f) {
                t.setRotation(btQuaternion(btVector3(0, 1, 0), std::atan2(a->vel[0], a->vel[2])));
            }
            w.body->setWorldTransform(t);
        }
        world_.stepSimulation(kStepF, 0, kStepF);
        crowd_->update(kStepF, nullptr);
        ++steps_;
    }

    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    btDiscreteDynamicsWorld world_;
    btCapsuleShape walkerShape_;
    btBoxShape carShape_;
    btSphereShape bulletShape_;
    btVector3 bulletInertia_{0, 0, 0};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> statics_;
    std::vector<std::unique_ptr<btRigidBody>> movers_;
    std::vector<Walker> walkers_;
    std::vector<Car> cars_;
    std::vector<Bullet> bullets_;
    dtCrowd* crowd_ = nullptr;
    const bench::StressLayout* layout_ = nullptr;
    double time_ = 0;
    double accumulator_ = 0;
    long frame_ = 0;
    long steps_ = 0;
};

// The floor: BM_StressScene's work straight on the libraries, iterated and timed the same way.
// Its navigation mesh comes from the engine's baker (the same mesh the scene walks on).
void BM_StressFloor(benchmark::State& state) {
    StressWorld w;
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    if (!w.ok() || !w.buildRoots(roots)) {
        state.SkipWithError(w.error().c_str());
        return;
    }
    platform::NavSceneBaker baker(w.engine().contentDir(), {});
    std::shared_ptr<platform::NavSceneMesh> mesh = baker.prepare("stress", roots);
    if (mesh->mesh == nullptr) {
        state.SkipWithError("the stress city baked no navigation mesh");
        return;
    }
    auto floor = std::make_unique<StressFloor>();
    std::string error;
    if (!floor->build(w.layout(), *mesh->mesh, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < kWarmupFrames; ++i) {
        floor->frame();
    }
    tally = {};
    std::vector<double> ms;
    std::vector<bool> stepped;
    ms.reserve(std::size_t(kIterations) * kFramesPerIteration);
    for (auto _ : state) {
        for (int i = 0; i < kFramesPerIteration; ++i) {
            const long steps = floor->stepCount();
            const Clock::time_point t0 = Clock::now();
            floor->frame();
            ms.push_back(millisecondsSince(t0));
            stepped.push_back(floor->stepCount() != steps);
        }
    }
    frameCounters(state, ms, stepped);
    bulletCounters(state, ms.size(), floor->bulletsAlive());
    state.counters["physics_objects"] = double(floor->collisionObjects());
}
BENCHMARK(BM_StressFloor)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace

BENCHMARK_MAIN();
