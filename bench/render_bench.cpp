// Window-mode drawing costs, on SDL's offscreen driver (Mesa's software GL, no display needed).
//
// BM_RenderLevelFrame: CPU time of the render step alone (gather, culling, shadow pass, every
// camera, the interface through ImGui) for the first level. Target: at most 2 ms. The game's own
// frame (updates, physics) runs outside the timed part.
// BM_WindowFrame: a whole frame as the window runs it (step, draw, swap) at 1280x720, in real
// time; the "fps" counter is frames per second on this machine.
// BM_LevelFrameWindow/VIEW: whole frames at 1280x720 with a glFinish in each, so the rate is
// what the rasteriser really holds (the offscreen driver never throttles, and without the finish
// the frames only queue up). VIEW 0 is level1's briefing, 1 level1 in play, 2 the street: level1
// with 40 model buildings, 10 cars, 6 walking gunmen, 2 burning wrecks and the rider on the bike,
// in play with its interface. PRESET is the quality preset drawn with (0 Low, 1 Medium, 2 High,
// 3 Ultra). Counters: fps, and render_cpu_ms, the main thread's CPU time in the render step (the
// target is at most 2 ms).
//
// BM_SceneFrame/SCENE/PRESET: the five cities (1 to 5) and the five levels (6 to 10) in play at
// 1280x720, a finish per frame, at each quality preset. Targets on two cores: at least 60 fps at
// the default preset and 120 at Low (the half-size 3D view); own_cpu_ms, the renderer's own
// work per frame without the driver's calls, at most 2 ms. Counters: fps; render_cpu_ms, the
// main thread's CPU time in the render step (the driver's vertex work included); own_cpu_ms;
// main_cpu_ms, the main thread's whole frame; all_cpu_ms, every thread's (the rasteriser's too).
//
// For the numbers the game is held to, pin the run to two cores:
//     taskset -c 0,1 env LP_NUM_THREADS=2 build/bench/render_bench
// MP_BENCH_SHOTS=DIR saves the last frame of each BM_LevelFrameWindow run there as a PNG.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/CpuClock.h"
#include "platform/render/GlHeaders.h"
#include "platform/render/QualityPreset.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Button.h"
#include "platform/window/Window.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "mp-bench-render-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// CPU seconds of every thread of the process: the game's and the rasteriser's together, the
// whole work of a frame whatever else runs on the machine.
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

fs::path contentDir() {
    return fs::path(MP_SOURCE_DIR) / "content";
}

json vec3(float x, float y, float z) {
    return json::array({x, y, z});
}

json model(const std::string& name, json position, float yaw, json extra = json::array()) {
    json components = json::array({{{"type", "MeshRenderer"}, {"mesh", "model:" + name}}});
    for (auto& c : extra) {
        components.push_back(c);
    }
    return {{"name", name.substr(0, name.find('.'))},
            {"position", std::move(position)},
            {"rotation", vec3(0, yaw, 0)},
            {"components", components}};
}

// Level1 with the street a finished level will have: its box buildings give way to 40 model
// buildings in two rows, and cars, walking gunmen, two burning wrecks and the rider on the bike
// join its actors. Written to `file`; false with `error` when level1 cannot be read.
bool writeStreetScene(const fs::path& file, std::string& error) {
    std::ifstream in(contentDir() / "scenes" / "level1.json");
    json scene = json::parse(in, nullptr, false);
    if (scene.is_discarded() || !scene.contains("objects")) {
        error = "content/scenes/level1.json could not be read";
        return false;
    }
    json objects = json::array();
    for (auto& o : scene["objects"]) {
        if (o.value("name", "").rfind("Building", 0) != 0) {
            objects.push_back(o);
        }
    }
    // Front (+Z) to the road; widths along the street after the turn.
    struct Kind {
        const char* file;
        float width;
    };
    const Kind kinds[] = {{"building_shops.glb", 18.4f},     {"building_apartment.glb", 12.3f},
                          {"building_club.glb", 14.4f},      {"building_office.glb", 12.6f},
                          {"building_apartment.glb", 12.3f}, {"building_warehouse.glb", 24.6f},
                          {"building_shops.glb", 18.4f}};
    json buildings = json::array();
    for (int side = 0; side < 2; ++side) {
        float z = side == 0 ? -20.0f : -14.0f;
        for (int i = 0; i < 20; ++i) {
            const Kind& k = kinds[(i * 3 + side * 2) % 7];
            z += k.width * 0.5f;
            json b = model(k.file, vec3(side == 0 ? -19.0f : 19.0f, 0, z), side == 0 ? 90 : -90);
            b["name"] = "Building" + std::to_string(side * 20 + i);
            buildings.push_back(b);
            z += k.width * 0.5f + 1.0f;
        }
    }
    const char* cars[] = {"taxi.glb", "hatchback.glb", "van.glb", "gangster_car.glb", "taxi.glb"};
    json traffic = json::array();
    for (int i = 0; i < 10; ++i) {
        json c = model(cars[i % 5], vec3(i % 2 == 0 ? -2.4f : 2.4f, 0, 12.0f + 13.0f * i),
                       i % 2 == 0 ? 0 : 180);
        c["name"] = "Car" + std::to_string(i);
        traffic.push_back(c);
    }
    const char* clips[] = {"walk", "idle", "shoot"};
    json gunmen = json::array();
    for (int i = 0; i < 6; ++i) {
        const std::string file = i % 2 == 0 ? "gunman.glb" : "gunman_thug.glb";
        json g =
            model(file, vec3(i % 2 == 0 ? -7.0f : 7.0f, 0, 8.0f + 9.0f * i), i % 2 == 0 ? 90 : -90,
                  json::array({{{"type", "ClipAnimation"},
                                {"source", "model:" + file},
                                {"playAutomatically", clips[i % 3]}}}));
        g["name"] = "Gunman" + std::to_string(i);
        gunmen.push_back(g);
    }
    json wrecks = json::array();
    for (int i = 0; i < 2; ++i) {
        json w = model("wrecked_car.glb", vec3(i == 0 ? -4.5f : 4.0f, 0, 22.0f + 20.0f * i),
                       i == 0 ? 25 : -160);
        w["name"] = "Wreck" + std::to_string(i);
        w["children"] = json::array({{{"template", "Fire"}, {"position", vec3(0, 0.8f, 0)}}});
        wrecks.push_back(w);
    }
    json rider = {
        {"name", "Rider"},
        {"position", vec3(0, 0, 0)},
        {"children", json::array({model("motorbike.glb", vec3(0, 0, 0), 0),
                                  model("rider_1.glb", vec3(0, 0, 0), 0,
                                        json::array({{{"type", "ClipAnimation"},
                                                      {"source", "model:rider_1.glb"},
                                                      {"playAutomatically", "ride"}}}))})}};
    objects.push_back({{"name", "Street"},
                       {"children", json::array({{{"name", "Buildings"}, {"children", buildings}},
                                                 {{"name", "Traffic"}, {"children", traffic}},
                                                 {{"name", "Gunmen"}, {"children", gunmen}},
                                                 {{"name", "Wrecks"}, {"children", wrecks}},
                                                 rider})}});
    scene["objects"] = objects;
    scene["comment"] = "level1 with a finished street, for the drawing benchmark";
    std::ofstream out(file);
    out << scene.dump(1);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// A level in an offscreen window, ready to draw.
struct LevelWindow {
    TempDir data;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderModule* renderer = nullptr;
    std::string error;

    // `scene`: a scene name of the build list, or "street" for the street scene.
    LevelWindow(glm::ivec2 size, bool headlessSteps, const std::string& scene = "level1") {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        game::registerGameTypes();
        platform::Window::Settings settings;
        settings.size = size;
        settings.vsync = false;
        window = platform::Window::open(settings, error);
        if (!window) {
            return;
        }
        platform::EngineOptions options;
        options.contentDir = contentDir();
        options.dataDir = data.path();
        options.logToFile = false;
        // Stepping headless keeps the render step out of engine.step(), so it can be timed alone.
        options.headless = headlessSteps;
        engine = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine);
        engine->addModule(std::make_unique<platform::RenderModule>(*engine));
        renderer = engine->module<platform::RenderModule>();
        if (!renderer->initGraphics(window->gles(), error)) {
            return;
        }
        renderer->setFramebufferSize(window->drawableSize());
        engine->input().setScreenSize(window->drawableSize());
        if (scene == "street") {
            const fs::path file = data.path() / "street.json";
            if (!writeStreetScene(file, error) || !engine->scenes().loadFileNow(file, error)) {
                return;
            }
        } else if (!engine->scenes().loadNow(scene, error)) {
            return;
        }
        error.clear();
    }
    ~LevelWindow() {
        if (renderer != nullptr) {
            renderer->shutdownGraphics();
        }
        engine.reset();
        window.reset();
    }

    // Presses the briefing's Play button, as the player does to start the level.
    bool play() {
        platform::SceneObject* o = engine->world().findPath("Canvas/Briefing/Play");
        platform::Button* b = o ? o->getComponent<platform::Button>() : nullptr;
        if (b == nullptr) {
            error = "the level has no Canvas/Briefing/Play button";
            return false;
        }
        b->click();
        return true;
    }

    // One frame as the window draws it, waited for to the last pixel.
    void frame() {
        engine->step();
        glFinish();
        window->swap();
    }
};

void BM_RenderLevelFrame(benchmark::State& state) {
    LevelWindow w({1280, 720}, true);
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    // Warm up: uploads and the first shadow map happen once, not per frame.
    for (int i = 0; i < 5; ++i) {
        w.engine->step();
        w.renderer->render(*w.engine);
        w.window->swap();
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.engine->step();
        state.ResumeTiming();
        w.renderer->render(*w.engine);
        state.PauseTiming();
        w.window->swap();
        state.ResumeTiming();
    }
    const platform::RenderStats& s = w.renderer->lastStats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["shadow_casters"] = s.shadowCasters;
    state.counters["ui_elements"] = s.uiElements;
}
BENCHMARK(BM_RenderLevelFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowFrame(benchmark::State& state) {
    LevelWindow w({1280, 720}, false);
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (int i = 0; i < 5; ++i) {
        w.engine->step();
        w.window->swap();
    }
    for (auto _ : state) {
        w.engine->step();
        w.window->swap();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_LevelFrameWindow(benchmark::State& state) {
    const int view = static_cast<int>(state.range(0));
    const int preset = static_cast<int>(state.range(1));
    static const char* const kViews[] = {"briefing", "play", "street"};
    LevelWindow w({1280, 720}, false, view == 2 ? "street" : "level1");
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    platform::QualitySettings::choose(w.engine->prefs(), preset);
    const std::string name =
        std::string(kViews[view]) + " " + platform::QualityPreset::at(preset).name;
    // Into the level as a player gets there: the briefing shows, then Play is pressed. The
    // frames before the timing take the uploads, the first shadow map and the effects' first
    // particles.
    for (int i = 0; i < 10; ++i) {
        w.frame();
    }
    if (view > 0 && !w.play()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (int i = 0; i < 60; ++i) {
        w.frame();
    }
    if (const char* dir = std::getenv("MP_BENCH_SHOTS")) {
        // Always the same frame of the level, so pictures from two builds can be compared.
        w.engine->step();
        std::string error;
        w.renderer->readFramebuffer().savePng(fs::path(dir) / ("render_" + name + ".png"), error);
        w.window->swap();
    }
    double cpu = 0;
    const double processStart = processCpuSeconds();
    for (auto _ : state) {
        w.frame();
        cpu += w.renderer->lastStats().cpuMilliseconds;
    }
    const double processCpu = processCpuSeconds() - processStart;
    const platform::RenderStats& s = w.renderer->lastStats();
    state.SetLabel(name);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["render_cpu_ms"] = cpu / static_cast<double>(state.iterations());
    state.counters["all_cpu_ms"] = processCpu * 1000 / static_cast<double>(state.iterations());
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_calls"] = s.shadowDrawCalls;
    state.counters["instances"] = s.instances;
    state.counters["triangles"] = s.triangles;
    state.counters["shadow_triangles"] = s.shadowTriangles;
    state.counters["particles"] = s.particles;
}
BENCHMARK(BM_LevelFrameWindow)
    ->ArgNames({"view", "preset"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// The game's heaviest scenes: the five cities (1 to 5) and the five levels (6 to 10), each at
// 1280x720 with a finish per frame, at every preset. MP_BENCH_CONTENT=DIR reads them from
// another content folder (one with levels in progress, say). A city has no camera of its own:
// one is put where the chase camera follows the rider at the start. A level is entered as the
// player enters it, through its briefing's Play button.
struct SceneWindow {
    TempDir data;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Engine> engine;
    platform::RenderModule* renderer = nullptr;
    std::string name;
    std::string error;

    SceneWindow(int scene, int preset) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        game::registerGameTypes();
        platform::Window::Settings settings;
        settings.size = {1280, 720};
        settings.vsync = false;
        window = platform::Window::open(settings, error);
        if (!window) {
            return;
        }
        const char* dir = std::getenv("MP_BENCH_CONTENT");
        platform::EngineOptions options;
        options.contentDir = dir != nullptr ? fs::path(dir) : contentDir();
        options.dataDir = data.path();
        options.logToFile = false;
        options.headless = false;
        engine = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine);
        engine->addModule(std::make_unique<platform::RenderModule>(*engine));
        renderer = engine->module<platform::RenderModule>();
        if (!renderer->initGraphics(window->gles(), error)) {
            return;
        }
        renderer->setFramebufferSize(window->drawableSize());
        engine->input().setScreenSize(window->drawableSize());
        platform::QualitySettings::choose(engine->prefs(), preset);
        const bool city = scene <= 5;
        name = city ? "city" + std::to_string(scene) : "level" + std::to_string(scene - 5);
        const fs::path file =
            options.contentDir / "scenes" /
            (city ? fs::path("cities") / (name + ".json") : fs::path(name + ".json"));
        if (!engine->scenes().loadFileNow(file, error)) {
            return;
        }
        if (city && !placeCamera()) {
            return;
        }
        name += std::string(" ") + platform::QualityPreset::at(preset).name;
        error.clear();
    }
    ~SceneWindow() {
        if (renderer != nullptr) {
            renderer->shutdownGraphics();
        }
        engine.reset();
        window.reset();
    }

    // 7.8 m behind and 2.5 m over the rider's start, looking along the rider's heading, the far
    // plane where the fog has hidden everything.
    bool placeCamera() {
        platform::SceneObject* start = engine->world().findPath("Routes/RiderStart");
        if (start == nullptr) {
            error = name + " has no Routes/RiderStart";
            return false;
        }
        const glm::mat4 m = start->node().worldMatrix();
        const glm::vec3 ahead = glm::normalize(glm::vec3(m[2]));
        const glm::vec3 at = glm::vec3(m[3]) - ahead * 7.8f + glm::vec3(0, 2.5f, 0);
        platform::SceneObject& cam = engine->world().createObject("MainCamera");
        cam.setTag(platform::Tag("MainCamera"));
        cam.node().setPosition(at);
        cam.node().setEulerAngles({8.0f, glm::degrees(std::atan2(ahead.x, ahead.z)), 0});
        auto& camera = cam.addComponent<platform::Camera>();
        camera.farClip = 420;
        if (auto* rs = engine->world().findObjectOfType<platform::RenderSettings>()) {
            camera.farClip = rs->fogEnd + 20;
            camera.clearColor = rs->fogColor;
        }
        return true;
    }

    // Presses the briefing's Play button if the scene has one.
    void play() {
        platform::SceneObject* o = engine->world().findPath("Canvas/Briefing/Play");
        if (platform::Button* b = o ? o->getComponent<platform::Button>() : nullptr) {
            b->click();
        }
    }

    void frame() {
        engine->step();
        glFinish();
        window->swap();
    }
};

void BM_SceneFrame(benchmark::State& state) {
    SceneWindow w(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!w.error.empty()) {
        state.SkipWithError(w.error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i) {
        w.frame();
    }
    w.play();
    for (int i = 0; i < 60; ++i) {
        w.frame();
    }
    if (const char* dir = std::getenv("MP_BENCH_SHOTS")) {
        w.engine->step();
        std::string error;
        w.renderer->readFramebuffer().savePng(fs::path(dir) / ("scene_" + w.name + ".png"), error);
        w.window->swap();
    }
    const double processStart = processCpuSeconds();
    double cpu = 0, own = 0, thread = 0;
    for (auto _ : state) {
        const double start = platform::threadCpuSeconds();
        w.frame();
        thread += (platform::threadCpuSeconds() - start) * 1000.0;
        cpu += w.renderer->lastStats().cpuMilliseconds;
        own += w.renderer->lastStats().ownMilliseconds;
    }
    const double processCpu = processCpuSeconds() - processStart;
    const platform::RenderStats& s = w.renderer->lastStats();
    const auto n = static_cast<double>(state.iterations());
    state.SetLabel(w.name);
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["render_cpu_ms"] = cpu / n;
    state.counters["own_cpu_ms"] = own / n;
    // The main thread's CPU time for the whole frame: the game's update, the render step and
    // the waits' spinning; the rest of the frame is the rasteriser's threads.
    // Every thread's, the rasteriser's included: the whole work of a frame.
    state.counters["all_cpu_ms"] = processCpu * 1000 / n;
    state.counters["main_cpu_ms"] = thread / n;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["shadow_calls"] = s.shadowDrawCalls;
    state.counters["instances"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["triangles"] = s.triangles;
    state.counters["particles"] = s.particles;
    state.counters["ui_elements"] = s.uiElements;
    state.counters["shadow_triangles"] = s.shadowTriangles;
}
BENCHMARK(BM_SceneFrame)
    ->ArgNames({"scene", "preset"})
    ->ArgsProduct({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
