// What a game relies on from an effect: how many particles it makes and when, when it is over,
// and that a one-shot effect takes itself away then and not a frame sooner.
#include <gtest/gtest.h>

#include <cmath>

#include "FxTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/fx/EffectsModule.h"
#include "platform/fx/ParticleEmitter.h"

using platform::EffectsModule;
using platform::ParticleEmitter;
using platform::Ref;
using platform::SceneObject;

namespace {

// Frame counts below are multiplied by this to get seconds, so it has to equal the step the engine
// takes when step() is called without an argument.
constexpr double kFrame = 1.0 / 60.0;

EffectsModule& effects(test::TestEngine& e) {
    return *e->module<EffectsModule>();
}

}  // namespace

// Headless runs keep only ages and lifetimes; window runs keep motion too. Both must agree on
// births, deaths and the end of an effect, frame for frame.
class OneShotEffect : public testing::TestWithParam<bool> {};

// Steps frame by frame until the Ref reads empty, which marks the frame the object went in. The
// emitter is a plain pointer, so each frame checks the Ref before touching it.
TEST_P(OneShotEffect, RemovesItsObjectOnlyOnceItsLastParticleHasDied) {
    test::TestEngine e(MP_TEST_SCENES, true);
    effects(e).setSimulateMotion(GetParam());
    // The last particle is born at 0.4 s and lives 1 s.
    Ref<SceneObject> fx = test::spawnEmitter(
        *e, R"("loop": false, "duration": 0.5, "rateOverTime": 0, "bursts": [[0, 3], [0.4, 2]],
              "startLifetime": [1, 1], "destroyWhenDone": true)");
    ParticleEmitter* emitter = &test::emitterOf(*fx);
    // Negative means not gone yet. If the loop runs out, it stays -1 and the lower bound below
    // fails.
    double goneAt = -1;
    std::size_t lastCount = 0;
    // 180 frames are 3 s, about twice the 1.4 s the effect should last, so an effect that never
    // ends fails instead of hanging.
    for (int frame = 1; frame <= 180 && goneAt < 0; ++frame) {
        e->step();
        if (!fx) {
            goneAt = frame * kFrame;
            break;
        }
        ASSERT_TRUE(emitter->isAlive()) << "at " << frame * kFrame << " s";
        lastCount = emitter->particleCount();
        // The second burst comes at 0.4 s and the first one dies at 1.0 s, so strictly between
        // them the count is 3 + 2 = 5. Starting at 0.45 s leaves a few frames for the second burst
        // to appear.
        if (frame * kFrame > 0.45 && frame * kFrame < 1.0) {
            EXPECT_EQ(lastCount, 5u) << "both bursts, nobody dead yet";
        }
    }
    EXPECT_GT(lastCount, 0u) << "the frame before it went, a particle still lived";
    EXPECT_GE(goneAt, 1.4 - 1e-6);
    // 1.4 s is frame 84. The limit of 1.425 s lets frame 85 pass for rounding and rejects frame
    // 86.
    EXPECT_LE(goneAt, 1.4 + 1.5 * kFrame) << "gone in the frame its last particle died";
}

INSTANTIATE_TEST_SUITE_P(Motion, OneShotEffect, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                             // The returned text becomes part of the test's name, so it holds
                             // letters only.
                             return p.param ? "WithMotion" : "CountsOnly";
                         });

// destroyWhenDone sits on the root alone. The flash ends at 0.2 s and the smoke at 2 s, so removal
// that looked at the root's own particles would cut the smoke short.
TEST(ParticleEmitter, AnEffectIsOverOnlyWhenEveryEmitterBelowItIs) {
    test::TestEngine e(MP_TEST_SCENES, true);
    // A short flash on the root, slow smoke on a child: the root waits for the smoke.
    Ref<SceneObject> fx = test::spawnFromJson(*e, R"({"name": "Blast", "components": [
        {"type": "ParticleEmitter", "loop": false, "duration": 0.1, "rateOverTime": 0,
         "bursts": [[0, 1]], "startLifetime": [0.2, 0.2], "destroyWhenDone": true}],
      "children": [{"name": "Smoke", "components": [
        {"type": "ParticleEmitter", "loop": false, "duration": 0.1, "rateOverTime": 0,
         "bursts": [[0, 4]], "startLifetime": [2, 2]}]}]})");
    ParticleEmitter& root = test::emitterOf(*fx);
    e->runFor(1.0);
    ASSERT_TRUE(fx);
    // Passing false asks about this emitter alone; the default also counts the emitters on its
    // children.
    EXPECT_FALSE(root.isAlive(false)) << "the flash itself is over";
    EXPECT_TRUE(root.isAlive()) << "but the smoke below it goes on";
    // One second has passed, so the smoke has about another second to live; 1.5 s leaves half a
    // second of slack.
    EXPECT_TRUE(e.until([&] { return !fx; }, 1.5));
    EXPECT_FALSE(e.logged("FX:"));
}

TEST(ParticleEmitter, ALoopingEffectIsNeverDoneUntilStopped) {
    test::TestEngine e(MP_TEST_SCENES, true);
    Ref<SceneObject> fx =
        test::spawnEmitter(*e, R"("rateOverTime": 20, "duration": 0.5, "startLifetime": [0.5, 1.5],
              "destroyWhenDone": true)");
    ParticleEmitter& emitter = test::emitterOf(*fx);
    // 40 cycles of 0.5 s, enough to show that the end of a cycle does not count as the end of the
    // effect.
    e->runFor(20);
    ASSERT_TRUE(fx) << "a looping effect never removes itself";
    EXPECT_TRUE(emitter.isAlive());
    // 20 births a second with lives averaging about 1 s keep some 20 particles alive; 10 leaves
    // room for chance.
    EXPECT_GT(emitter.particleCount(), 10u);

    emitter.stop();
    EXPECT_FALSE(emitter.isEmitting());
    std::size_t before = emitter.particleCount();
    e->step();
    ASSERT_TRUE(fx) << "not gone while particles live";
    EXPECT_LE(emitter.particleCount(), before) << "nothing is born after stop()";
    EXPECT_TRUE(emitter.isAlive()) << "the living ones run out their lives";
    // A particle born just before stop() can live 1.5 s, so 1.6 s covers the longest life and a
    // few frames.
    EXPECT_TRUE(e.until([&] { return !fx; }, 1.6)) << "then it removes itself";
}

// Same ending as above but without destroyWhenDone: the emitter runs empty while its object stays,
// so it can be played again. 3 s of running is longer than the longest life, so the particles
// present at stop() have mixed ages.
TEST(ParticleEmitter, StopLetsTheParticlesDieAndThenTheEffectIsNotAlive) {
    test::TestEngine e(MP_TEST_SCENES, true);
    Ref<SceneObject> fx = test::spawnEmitter(*e, R"("rateOverTime": 30, "startLifetime": [1, 2])");
    ParticleEmitter& emitter = test::emitterOf(*fx);
    e->runFor(3);
    emitter.stop();
    double diedAt = -1;
    for (int frame = 1; frame <= 180; ++frame) {
        e->step();
        if (!emitter.isAlive()) {
            diedAt = frame * kFrame;
            break;
        }
        // Reached only while the emitter reports itself alive: once emission has stopped, being
        // alive has to mean that particles remain.
        EXPECT_GT(emitter.particleCount(), 0u);
    }
    // Particles born just before stop() live at least 1 s, so dying out within half a second would
    // mean they were cut off.
    EXPECT_GT(diedAt, 0.5) << "not before the particles died";
    EXPECT_LE(diedAt, 2.0 + kFrame) << "and no later than the longest life";
    e->runFor(1);
    EXPECT_TRUE(fx) << "without destroyWhenDone the object stays";
    EXPECT_EQ(emitter.particleCount(), 0u);
    emitter.play();
    e->step();
    EXPECT_TRUE(emitter.isAlive()) << "and can play again";
}

// Lives of 100 s outlast every case, so nothing dies and the particle count equals the number of
// births.
TEST(ParticleEmitter, EmissionFollowsRateTimesTimeAndBursts) {
    struct Case {
        const char* what;
        const char* fields;
        double seconds;
        int expected;
    };
    // Worked totals: the delayed case emits for 1.5 - 0.5 = 1 s at 10 a second, and the one-shot
    // window for 0.5 s at 40 a second, giving 20. The repeated bursts fire at 0.25, 0.75 and 1.25
    // s, so by 1.3 s there are 7 + 3 + 7 = 17.
    const Case cases[] = {
        {"rate", R"("rateOverTime": 50)", 1.0, 50},
        {"rate, longer", R"("rateOverTime": 50)", 2.5, 125},
        {"start delay", R"("rateOverTime": 10, "startDelay": 0.5)", 1.5, 10},
        {"one-shot window", R"("rateOverTime": 40, "loop": false, "duration": 0.5)", 2.0, 20},
        {"bursts, first cycle", R"("rateOverTime": 0, "duration": 1,
                                   "bursts": [[0.25, 7], [0.75, 3]])",
         0.5, 7},
        {"bursts, repeated", R"("rateOverTime": 0, "duration": 1,
                                "bursts": [[0.25, 7], [0.75, 3]])",
         1.3, 17},
        {"burst at the start", R"("rateOverTime": 0, "loop": false, "bursts": [[0, 12]])", 0.1, 12},
        {"rate and bursts", R"("rateOverTime": 10, "duration": 1, "bursts": [[0.5, 5]])", 1.0, 15},
        {"capped by maxParticles", R"("rateOverTime": 100, "maxParticles": 30)", 1.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Frame rate does not change what is born.
        for (double step : {1.0 / 60, 1.0 / 24}) {
            test::TestEngine e(MP_TEST_SCENES, true);
            auto& emitter = test::emitterOf(
                test::spawnEmitter(*e, std::string(c.fields) + R"(, "startLifetime": [100, 100])"));
            // Rounds to whole frames: 1.3 s at 1/24 s is 31 frames, or 1.29 s, still past the
            // third burst at 1.25 s.
            long frames = std::lround(c.seconds / step);
            for (long i = 0; i < frames; ++i) {
                e->step(step);
            }
            // One particle of tolerance covers a birth that falls right on the last frame's edge.
            EXPECT_NEAR(static_cast<double>(emitter.particleCount()), c.expected, 1)
                << "at " << step << " s a frame";
        }
    }
}

// All four emitters throw their 200 particles in a single burst at time 0, so one step fills the
// pools and the checks see them one frame after birth.
TEST(ParticleEmitter, ShapesPlaceAndAimTheParticles) {
    test::TestEngine e(MP_TEST_SCENES, true);
    effects(e).setSimulateMotion(true);
    const std::string common = R"("rateOverTime": 0, "bursts": [[0, 200]], "maxParticles": 200,
                                  "startLifetime": [10, 10], "startSpeed": [1, 1], )";
    // Turned a quarter about Z, the cone's up axis points along -X.
    auto& cone = test::emitterOf(test::spawnFromJson(
        *e,
        R"({"name": "Cone", "rotation": [0, 0, 90], "components": [{"type": "ParticleEmitter", )" +
            common + R"("shape": "Cone", "coneAngle": 20, "shapeRadius": 0.5}]})"));
    // Repeats startSpeed after the one in common and relies on the later value counting: at 1 m/s
    // the frame could carry a particle about 0.017 m past the 2 m checked below.
    auto& sphere = test::emitterOf(test::spawnEmitter(
        *e, common + R"("shape": "Sphere", "shapeRadius": 2, "startSpeed": [0, 0])", "Sphere"));
    auto& box = test::emitterOf(test::spawnFromJson(
        *e,
        R"({"name": "Box", "position": [10, 0, 0], "components": [{"type": "ParticleEmitter", )" +
            common + R"("shape": "Box", "boxSize": [2, 1, 4], "axis": [0, 0, 1]}]})"));
    auto& point = test::emitterOf(test::spawnEmitter(*e, common + R"("shape": "Point")", "Point"));
    e->step();

    glm::vec3 axis(-1, 0, 0);
    const platform::ParticlePool& c = cone.simulation().pool();
    ASSERT_EQ(c.count, 200u);
    float widest = 0;
    for (std::size_t i = 0; i < c.count; ++i) {
        glm::vec3 v(c.vx[i], c.vy[i], c.vz[i]);
        // Rounding can push the dot product just above 1, where acos gives NaN; std::max then
        // keeps its first argument, so such a particle leaves the result unchanged.
        widest = std::max(widest, glm::degrees(std::acos(glm::dot(glm::normalize(v), axis))));
    }
    EXPECT_LE(widest, 20.01f);
    EXPECT_GT(widest, 15.0f) << "the spread reaches the cone's rim";

    const platform::ParticlePool& s = sphere.simulation().pool();
    float far = 0;
    for (std::size_t i = 0; i < s.count; ++i) {
        far = std::max(far, glm::length(glm::vec3(s.px[i], s.py[i], s.pz[i])));
    }
    EXPECT_LE(far, 2.0f + 1e-4f);
    EXPECT_GT(far, 1.6f);

    const platform::ParticlePool& b = box.simulation().pool();
    for (std::size_t i = 0; i < b.count; ++i) {
        // Born within the box, then moved 1 m/s along +Z for the frame.
        ASSERT_LE(std::abs(b.px[i] - 10), 1.0f + 1e-4f);
        ASSERT_LE(std::abs(b.py[i]), 0.5f + 1e-4f);
        // The extra 0.02 m covers the frame's travel along Z, 1 m/s for 1/60 s or about 0.017 m.
        ASSERT_LE(std::abs(b.pz[i]), 2.0f + 0.02f);
        ASSERT_NEAR(b.vz[i], 1.0f, 1e-5f);
    }

    const platform::ParticlePool& p = point.simulation().pool();
    int up = 0, down = 0;
    for (std::size_t i = 0; i < p.count; ++i) {
        (p.vy[i] > 0 ? up : down) += 1;
    }
    // About 100 of the 200 are expected each way; 60 leaves room for chance but fails if the
    // directions favour one side.
    EXPECT_GT(up, 60);
    EXPECT_GT(down, 60) << "a point throws in every direction";
}

TEST(ParticleEmitter, LocalParticlesMoveWithTheEmitterAndWorldOnesStayBehind) {
    test::TestEngine e(MP_TEST_SCENES, true);
    effects(e).setSimulateMotion(true);
    const std::string fields = R"("rateOverTime": 0, "bursts": [[0, 5]], "startLifetime": [5, 5],
                                  "startSpeed": [0, 0], "shape": "Point", "simulationSpace": )";
    SceneObject& world = test::spawnEmitter(*e, fields + "\"World\"", "WorldFx");
    SceneObject& local = test::spawnEmitter(*e, fields + "\"Local\"", "LocalFx");
    // Births have to happen at the origin before the nodes move, or both emitters would start at z
    // = 50 and the world case would prove nothing.
    e->step();
    world.node().setPosition({0, 0, 50});
    local.node().setPosition({0, 0, 50});
    e->step();
    EXPECT_EQ(test::emitterOf(world).simulation().pool().pz[0], 0.0f) << "left where born";
    // The pool holds local particles in the emitter's own coordinates, so an unchanged 0 here
    // means they moved 50 m in the world, while the same 0 above means they did not.
    EXPECT_EQ(test::emitterOf(local).simulation().pool().pz[0], 0.0f)
        << "still at the emitter's own origin, wherever it goes";
}

TEST(ParticleEmitter, AMovingEmitterLeavesAnEvenTrail) {
    test::TestEngine e(MP_TEST_SCENES, true);
    effects(e).setSimulateMotion(true);
    SceneObject& fx = test::spawnEmitter(
        *e, R"("rateOverTime": 600, "startLifetime": [5, 5], "startSpeed": [0, 0],
              "shape": "Point")");
    // 30 m/s: half a metre a frame; births in between are spread along the way.
    for (int i = 1; i <= 10; ++i) {
        // Moved before the step, so each step sees a start and an end place to spread its births
        // between.
        fx.node().setPosition({0, 0, i * 0.5f});
        e->step();
    }
    const platform::ParticlePool& p = test::emitterOf(fx).simulation().pool();
    ASSERT_GT(p.count, 90u);
    // The pool's arrays may be longer than the living particles; only the first count entries are
    // in use.
    std::vector<float> z(p.pz.begin(), p.pz.begin() + static_cast<long>(p.count));
    std::sort(z.begin(), z.end());
    float widestGap = 0;
    for (std::size_t i = 1; i < z.size(); ++i) {
        widestGap = std::max(widestGap, z[i] - z[i - 1]);
    }
    // 600 births a second are 10 a frame, so half a metre of travel spaces them 0.05 m apart.
    // Births at the frames' places alone would leave gaps of 0.5 m.
    EXPECT_LT(widestGap, 0.1f) << "no clumps at the frames' places";
}
