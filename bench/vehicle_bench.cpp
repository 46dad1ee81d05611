// The vehicle packages at work: the physics step of a street with the rider's motorbike and
// twenty AI cars driving a ring road round a block (the wheel rays, the tyre model, the AI's
// steering and obstacle probes, and Bullet's step of all of it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "BenchSupport.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/CarAIController.h"
#include "platform/packages/CarController.h"
#include "platform/packages/MotorbikeController.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCars = 20;

// A ring road 20 m wide round a 60 m block, walled outside; the cars spaced along it, each with
// the ring's four corners as its loop; the bike riding circles on the open ground beside it.
std::string streetScene() {
    std::ostringstream s;
    s << R"({"objects": [
      {"name": "City", "children": [
        {"name": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [300, 1, 300]}]},
        {"name": "Block", "position": [0, 3, 0],
         "components": [{"type": "BoxCollider", "size": [60, 6, 60]}]},
        {"name": "WallNorth", "position": [0, 1.5, 51],
         "components": [{"type": "BoxCollider", "size": [104, 3, 2]}]},
        {"name": "WallSouth", "position": [0, 1.5, -51],
         "components": [{"type": "BoxCollider", "size": [104, 3, 2]}]},
        {"name": "WallEast", "position": [51, 1.5, 0],
         "components": [{"type": "BoxCollider", "size": [2, 3, 104]}]},
        {"name": "WallWest", "position": [-51, 1.5, 0],
         "components": [{"type": "BoxCollider", "size": [2, 3, 104]}]}
      ]},
      {"name": "Ring", "children": [
        {"name": "C0", "position": [40, 0, -40]}, {"name": "C1", "position": [40, 0, 40]},
        {"name": "C2", "position": [-40, 0, 40]}, {"name": "C3", "position": [-40, 0, -40]}
      ]},
      {"name": "Bike", "position": [100, 0, 0],
       "components": [
         {"type": "Rigidbody", "mass": 220, "angularDrag": 0},
         {"type": "BoxCollider", "size": [0.5, 0.8, 2.0], "center": [0, 0.75, 0]},
         {"type": "MotorbikeController", "forwardThrottle": 0.6, "steeringAmount": 0.5}]},
      {"name": "Traffic", "children": [)";
    // Evenly along the 320 m loop, heading round it.
    for (int i = 0; i < kCars; ++i) {
        const float d = 320.0f * static_cast<float>(i) / kCars;
        float x = 0, z = 0, yaw = 0;
        if (d < 80) {
            x = -40 + d, z = -40, yaw = 90;
        } else if (d < 160) {
            x = 40, z = -40 + (d - 80), yaw = 0;
        } else if (d < 240) {
            x = 40 - (d - 160), z = 40, yaw = -90;
        } else {
            x = -40, z = 40 - (d - 240), yaw = 180;
        }
        s << (i ? "," : "") << R"({"name": "Car)" << i << R"(", "position": [)" << x << ", 0, " << z
          << R"(], "rotation": [0, )" << yaw << R"(, 0], "components": [
          {"type": "Rigidbody", "mass": 1200},
          {"type": "BoxCollider", "size": [1.9, 1.1, 4.6], "center": [0, 0.95, 0]},
          {"type": "CarController"},
          {"type": "CarAIController", "path": {"ref": "Ring"}, "targetSpeed": 12}]})";
    }
    s << "]}]}";
    return s.str();
}

class Street {
public:
    Street() {
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        if (!dir_.ok()) {
            error_ = "cannot make a scratch folder";
            return;
        }
        fs::create_directories(dir_.path() / "content");
        std::ofstream(dir_.path() / "content" / "street.json") << streetScene();
        platform::EngineOptions options;
        options.contentDir = dir_.path() / "content";
        options.logToFile = false;
        engine_ = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine_);
        if (!engine_->scenes().loadFileNow(dir_.path() / "content" / "street.json", error_)) {
            return;
        }
        if (engine_->world().findObjectsOfType<platform::CarAIController>().size() != kCars) {
            error_ = "the street has not got its cars";
        }
    }
    ~Street() {
        engine_.reset();
        platform::Log::clearCapture();
    }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    platform::Engine& engine() { return *engine_; }

private:
    bench::ScratchDir dir_{"vehicles"};
    std::string error_;
    std::unique_ptr<platform::Engine> engine_;
};

// One frame of 0.02 s, which holds exactly one physics step: the drivers' and the bike's
// fixedUpdate, the chassis of each vehicle before the Bullet step, the step and its contacts;
// then the frame's updates (wheel and lean drawing). Arg 1: the cars drive; arg 0: they are
// switched off and stand (asleep), for comparison.
void BM_VehicleStep(benchmark::State& state) {
    Street street;
    if (!street.ok()) {
        state.SkipWithError(street.error().c_str());
        return;
    }
    platform::Engine& e = street.engine();
    const bool driving = state.range(0) != 0;
    for (auto* ai : e.world().findObjectsOfType<platform::CarAIController>()) {
        ai->setEnabled(driving);
    }
    // Under way: up to speed and spread round the ring.
    for (int i = 0; i < 200; ++i) {
        e.step(0.02);
    }
    for (auto _ : state) {
        e.step(0.02);
    }
    int moving = 0;
    for (auto* car : e.world().findObjectsOfType<platform::CarController>()) {
        moving += std::abs(car->speed) > 3;
    }
    state.counters["vehicles"] = kCars + 1;
    state.counters["cars_under_way"] = moving;
}
BENCHMARK(BM_VehicleStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
