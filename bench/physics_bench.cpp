// Costs of the physics module on a city like the stress scene's, built in code: 100 buildings
// on a 200 m ground, 200 walking character capsules, 100 kinematic cars driving the streets and
// about 600 bullets in flight, each casting a 1.3 m ray every physics step. Frames of 1/60 s,
// so 5 of 6 hold a physics step; nothing is drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace {

using platform::SceneObject;

// Street centre lines run at -80, -60, ..., 80 on both axes.
float street(int i) {
    // Index 0 gives -80 and index 8 gives 80. Building centres start at -90 in steps of 20, so
    // every street lies midway between two rows. Footprints reach at most 14 m, which leaves at
    // least 3 m free on each side of a centre line.
    return -80.0f + 20.0f * static_cast<float>(i);
}

/// Walks back and forth between two points of its street at 3.5 m/s, as a character.
class BenchWalker : public platform::Component {
public:
    glm::vec3 a{0}, b{0};
    bool toB = true;
    void update() override {
        auto* cc = getComponent<platform::CharacterController>();
        const float dt = engine().time().deltaTime();
        glm::vec3 target = toB ? b : a;
        glm::vec3 d = target - node().position();
        d.y = 0;
        float len = glm::length(d);
        // Ends the leg early and turns round, which also keeps a zero length out of the division
        // below. At 1/60 s a move is about 0.06 m, so a walker can't jump over the 0.2 m zone. The
        // turning frame itself makes no move.
        if (len < 0.2f) {
            toB = !toB;
            return;
        }
        // The small downward part, 0.5 m/s, brings the capsule down from its 0.1 m starting height
        // and keeps it pressed to the ground.
        cc->move(d / len * (3.5f * dt) + glm::vec3(0, -0.5f * dt, 0));
    }
};

/// Drives a loop along two streets at 10 m/s by moving its node (a kinematic body).
class BenchCar : public platform::Component {
public:
    std::vector<glm::vec3> loop;
    // Starts at 1 because build() places the car on loop[0]; the loop must never be empty.
    std::size_t next = 1;
    void update() override {
        const float step = 10 * engine().time().deltaTime();
        glm::vec3 p = node().position();
        glm::vec3 d = loop[next] - p;
        float len = glm::length(d);
        // Snaps to the corner and drops the rest of the step, so the car can't overshoot (a step
        // is about 0.17 m at 1/60 s). It also means len is above zero in the division below.
        if (len <= step) {
            node().setPosition(loop[next]);
            next = (next + 1) % loop.size();
            return;
        }
        node().setPosition(p + d / len * step);
        // quatLookAt turns -Z to the given direction, so the negated one points the node's +Z, the
        // 4.5 m side of the car's box, along the drive.
        node().setRotation(glm::quatLookAt(-d / len, glm::vec3(0, 1, 0)));
    }
};

/// Flies until its 1.3 m ray ahead hits something or 250 steps have passed.
class BenchBullet : public platform::Component {
public:
    int age = 0;
    // Shared by all bullets and by BM_ShortRays600, and filled in by City's constructor, so a City
    // must exist before any ray is cast.
    static inline platform::LayerMask rayLayers = 0;
    static inline long hits = 0;
    void fixedUpdate() override {
        auto* body = getComponent<platform::Rigidbody>();
        // At 50 physics steps a second, 250 steps are 5 s of flight. The return below spares an
        // expired bullet its ray.
        if (++age > 250) {
            engine().world().destroy(object());
            return;
        }
        glm::vec3 v = body->velocity;
        if (platform::Physics::raycast(node().position(), v, 1.3f, nullptr, rayLayers)) {
            ++hits;
            engine().world().destroy(object());
        }
    }
};

class City {
public:
    explicit City(int walkers = 200, int cars = 100, int gunners = 50)
        : rng_(20261223), gunnerCount_(gunners) {
        platform::Log::setEcho(false);
        platform::registerPlatformTypes();
        platform::TypeRegistry::instance().add<BenchWalker>("BenchWalker");
        platform::TypeRegistry::instance().add<BenchCar>("BenchCar");
        platform::TypeRegistry::instance().add<BenchBullet>("BenchBullet");
        platform::EngineOptions options;
        options.contentDir = std::filesystem::path(MP_SOURCE_DIR) / "content";
        options.logToFile = false;
        engine_ = std::make_unique<platform::Engine>(options);
        platform::installPlatformModules(*engine_);
        // "Bullet" is left out, so a ray meets neither the bullet that casts it nor the others in
        // flight.
        BenchBullet::rayLayers =
            platform::Physics::layerMask({"World", "Ground", "Walker", "Vehicle"});
        build(walkers, cars);
    }
    ~City() {
        // Closed by hand so that the engine goes while the bullet template is still alive, and so
        // that anything it logs on the way out is cleared too.
        engine_.reset();
        platform::Log::clearCapture();
    }

    platform::Engine& engine() { return *engine_; }

    /// One frame: the gunners whose turn it is fire, then the engine steps.
    void frame() {
        const float t = engine_->time().time();
        for (int g = 0; g < gunnerCount_; ++g) {
            // Each gunner fires once in 24 frames, with the turns spread out: of 50 gunners, 0 to
            // 2 have offset 0 and fire on frame 0, while 3 and 4 have offset 1 and fire on frame
            // 23. That is 125 shots a second, so with 5 s of flight up to about 625 bullets are in
            // the air.
            if ((frame_ + g * 24 / gunnerCount_) % 24 != 0) {
                continue;
            }
            const float angle =
                0.5f * t + 6.2831853f * static_cast<float>(g) / static_cast<float>(gunnerCount_);
            // The aim point circles at 60 m radius and 40 m height, above every roof, so the
            // bullets climb away and many live out their full age.
            glm::vec3 aim(60 * std::cos(angle), 40, 60 * std::sin(angle));
            glm::vec3 dir = glm::normalize(aim - gunners_[g]);
            SceneObject& b = engine_->instantiate(*bullet_, gunners_[g] + dir * 0.5f,
                                                  glm::quatLookAt(-dir, glm::vec3(0, 1, 0)));
            b.getComponent<platform::Rigidbody>()->velocity = dir * 100.0f;
        }
        ++frame_;
        engine_->step();
    }

private:
    void build(int walkers, int cars) {
        platform::World& w = engine_->world();
        SceneObject& ground = w.createObject("Ground");
        // Half the box's 1 m thickness down, which puts the ground's top at y = 0.
        ground.node().setPosition({0, -0.5f, 0});
        auto& gb = ground.addComponent<platform::BoxCollider>();
        gb.size = {200, 1, 200};
        gb.layer = "World";
        std::uniform_real_distribution<float> footprint(8, 14), height(8, 20);
        SceneObject& city = w.createObject("Buildings");
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                SceneObject& b = city.addChild(std::make_unique<SceneObject>("Building"));
                float h = height(rng_);
                glm::vec3 at(-90 + 20 * i, h / 2, -90 + 20 * j);
                b.node().setPosition(at);
                auto& box = b.addComponent<platform::BoxCollider>();
                box.size = {footprint(rng_), h, footprint(rng_)};
                box.layer = "World";
                // The chequerboard has 50 matching cells out of 100. frame() indexes gunners_ up
                // to gunnerCount_, so the count asked for must not exceed 50.
                if ((i + j) % 2 == 0 && static_cast<int>(gunners_.size()) < gunnerCount_) {
                    gunners_.push_back(at + glm::vec3(0, h / 2 + 1.5f, 0));
                }
            }
        }
        std::uniform_int_distribution<int> line(0, 8);
        std::uniform_real_distribution<float> along(-95, 95);
        SceneObject& people = w.createObject("Walkers");
        for (int i = 0; i < walkers; ++i) {
            SceneObject& o = people.addChild(std::make_unique<SceneObject>("Walker"));
            bool alongX = i % 2 == 0;
            // Four walkers in turn cover both axes and both pavements. At 2.5 m off the centre
            // line a 0.4 m capsule reaches 2.9 m, just inside the 3 m that the widest building
            // leaves free.
            float s = street(line(rng_)) + (i % 4 < 2 ? 2.5f : -2.5f);
            glm::vec3 a =
                alongX ? glm::vec3(along(rng_), 0.1f, s) : glm::vec3(s, 0.1f, along(rng_));
            glm::vec3 b =
                alongX ? glm::vec3(along(rng_), 0.1f, s) : glm::vec3(s, 0.1f, along(rng_));
            o.node().setPosition(a);
            auto& cc = o.addComponent<platform::CharacterController>();
            cc.radius = 0.4f;
            cc.height = 1.8f;
            cc.center = {0, 0.9f, 0};
            cc.layer = "Walker";
            auto& walker = o.addComponent<BenchWalker>();
            walker.a = a;
            walker.b = b;
        }
        SceneObject& traffic = w.createObject("Traffic");
        for (int i = 0; i < cars; ++i) {
            SceneObject& o = traffic.addChild(std::make_unique<SceneObject>("Car"));
            float x0 = street(line(rng_)), x1 = street(line(rng_));
            float z0 = street(line(rng_)), z1 = street(line(rng_));
            // Equal streets would fold the loop into a line or a point. Exact comparison works
            // because both values come from street(). Two draws of 20 become 20 and -80; two of
            // -80 become -80 and -60.
            if (x0 == x1) {
                x1 = x0 == street(0) ? street(1) : street(0);
            }
            if (z0 == z1) {
                z1 = z0 == street(0) ? street(1) : street(0);
            }
            auto& car = o.addComponent<BenchCar>();
            // Neighbouring corners differ in one coordinate only, so every leg, the closing one
            // included, follows a street.
            car.loop = {{x0, 0.85f, z0}, {x1, 0.85f, z0}, {x1, 0.85f, z1}, {x0, 0.85f, z1}};
            o.node().setPosition(car.loop[0]);
            auto& body = o.addComponent<platform::Rigidbody>();
            body.isKinematic = true;
            auto& box = o.addComponent<platform::BoxCollider>();
            box.size = {2, 1.5f, 4.5f};
            box.layer = "Vehicle";
        }
        auto proto = std::make_unique<SceneObject>("Bullet");
        auto& body = proto->addComponent<platform::Rigidbody>();
        // Without gravity a bullet keeps the straight course that frame() gives it at launch.
        body.useGravity = false;
        body.angularDrag = 0;
        auto& sphere = proto->addComponent<platform::SphereCollider>();
        sphere.radius = 0.1f;
        sphere.layer = "Bullet";
        proto->addComponent<BenchBullet>();
        // The prototype must be complete here: the template takes it over and is const from then
        // on.
        bullet_ = std::make_shared<platform::Template>("Bullet", std::move(proto));
    }

    std::unique_ptr<platform::Engine> engine_;
    std::mt19937 rng_;
    int gunnerCount_;
    std::vector<glm::vec3> gunners_;
    std::shared_ptr<const platform::Template> bullet_;
    long frame_ = 0;
};

void frameCounters(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) {
        return;
    }
    double sum = 0;
    for (double v : ms) {
        sum += v;
    }
    // Sorts the caller's vector in place, so the frame order is lost. With 600 samples the median
    // is element 300 and the 99th percentile element 594.
    std::sort(ms.begin(), ms.end());
    state.counters["frame_median_ms"] = ms[ms.size() / 2];
    state.counters["frame_mean_ms"] = sum / static_cast<double>(ms.size());
    state.counters["frame_p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

// One second of game time (60 frames) of the whole city after six seconds of warm-up, when the
// bullets in flight have reached their steady number.
void BM_PhysicsCity(benchmark::State& state) {
    City city;
    // 360 frames are 6 s, longer than the 5 s a bullet can live, so the oldest have already begun
    // to expire.
    for (int i = 0; i < 360; ++i) {
        city.frame();
    }
    std::vector<double> ms;
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) {
            auto t0 = std::chrono::steady_clock::now();
            city.frame();
            // Frames are timed one by one because the library's own figure covers 60 at once and
            // would hide slow ones.
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count());
        }
    }
    frameCounters(state, ms);
    state.counters["bullets"] =
        static_cast<double>(city.engine().world().findObjectsOfType<BenchBullet>().size());
}
// Ten iterations fix the sample at 600 frames; the reported time is for 60 frames, not one.
BENCHMARK(BM_PhysicsCity)->Unit(benchmark::kMillisecond)->Iterations(10);

// 600 rays of 1.3 m from bullets' places in the city, the work the bullets ask of every step.
void BM_ShortRays600(benchmark::State& state) {
    // Only ground and buildings, with one frame stepped before the rays start.
    City city(0, 0, 0);
    city.frame();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(-100, 100), y(0.5f, 30), d(-1, 1);
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;
    for (int i = 0; i < 600; ++i) {
        glm::vec3 dir(d(rng), d(rng) * 0.3f, d(rng));
        // The small offset keeps an all-zero draw from being normalised. Rays are prepared outside
        // the timed loop, so random numbers cost nothing there.
        rays.push_back({{xz(rng), y(rng), xz(rng)}, glm::normalize(dir + glm::vec3(0.01f))});
    }
    int hits = 0;
    for (auto _ : state) {
        for (const auto& [o, dir] : rays) {
            hits += platform::Physics::raycast(o, dir, 1.3f, nullptr, BenchBullet::rayLayers);
        }
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ShortRays600)->Unit(benchmark::kMicrosecond);

// 200 character moves of one frame each along the streets.
void BM_CharacterMoves200(benchmark::State& state) {
    City city(200, 0, 0);
    for (int i = 0; i < 10; ++i) {
        city.frame();
    }
    auto walkers = city.engine().world().findObjectsOfType<BenchWalker>();
    for (auto _ : state) {
        for (BenchWalker* w : walkers) {
            // Called directly, without stepping the engine, so only the walkers' own work is
            // timed, and the pointers stay good because nothing is destroyed meanwhile. The
            // walkers really move on, and one that reaches its end spends that call turning.
            w->update();
        }
    }
}
BENCHMARK(BM_CharacterMoves200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
