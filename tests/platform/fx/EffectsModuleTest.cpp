// The effects module's promises: scaled time (a pause freezes every effect), the same particles
// on every run, the effect density, and one clear line for each bad setting.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "FxTestSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneBuilder.h"
#include "platform/fx/EffectsModule.h"
#include "platform/fx/ParticleEmitter.h"

using platform::EffectsModule;
using platform::ParticleEmitter;
using platform::Ref;
using platform::SceneObject;

namespace {

// Only the fields of the component, without braces, so a test can append more to it. Most values
// are ranges, which makes differences in the random numbers visible in the particles.
const char* kBusy = R"("rateOverTime": 40, "bursts": [[0.2, 10]], "duration": 1,
    "startLifetime": [0.5, 2], "startSpeed": [1, 4], "startSize": [0.2, 0.6],
    "startRotation": [0, 360], "rotationSpeed": [-90, 90], "gravityModifier": 0.5, "drag": 0.3,
    "shape": "Cone", "coneAngle": 30, "shapeRadius": 0.4, "textureSheet": [2, 2])";

}  // namespace

TEST(EffectsModule, IsInstalledWithThePlatformAndCountsOnlyWhenHeadless) {
    test::TestEngine e(MP_TEST_SCENES, true);
    EffectsModule* fx = e->module<EffectsModule>();
    ASSERT_NE(fx, nullptr);
    EXPECT_FALSE(fx->simulatesMotion()) << "a headless run draws nothing";
    ParticleEmitter& emitter = test::emitterOf(test::spawnEmitter(*e, kBusy));
    e->runFor(1);
    // In one second about 40 particles come from the rate and 10 from the burst; some have died by
    // then, as lifetimes start at 0.5 s, so the bound is kept well below 50.
    EXPECT_GT(emitter.particleCount(), 30u);
    // Particles are still born, aged and counted, but the position array stays empty.
    EXPECT_EQ(emitter.simulation().pool().px.size(), 0u) << "no places are kept";
    // This is the only emitter in the world, so the module's total must equal its count.
    EXPECT_EQ(fx->liveParticles(), emitter.particleCount());
}

TEST(EffectsModule, APausedGameFreezesEveryEffect) {
    test::TestEngine e(MP_TEST_SCENES, true);
    e->module<EffectsModule>()->setSimulateMotion(true);
    // Held by a Ref because the object removes itself. Its particles are born at 0 and live 0.5 s,
    // so it is still there at 0.25 s and due to be gone by 0.75 s.
    Ref<SceneObject> oneShot = test::spawnEmitter(
        *e, R"("loop": false, "duration": 0.1, "rateOverTime": 0, "bursts": [[0, 5]],
              "startLifetime": [0.5, 0.5], "destroyWhenDone": true)",
        "OneShot");
    ParticleEmitter& busy = test::emitterOf(test::spawnEmitter(*e, kBusy, "Busy"));
    e->runFor(0.25);
    std::vector<float> before = test::particleState(busy);
    // Comparing two empty states would prove nothing.
    ASSERT_FALSE(before.empty());

    e->time().setTimeScale(0);
    e->runFor(3);
    // The floats are compared exactly: with no time passing, not even a rounding difference is
    // allowed.
    EXPECT_EQ(test::particleState(busy), before) << "not a particle moved, aged or was born";
    EXPECT_TRUE(oneShot) << "a one-shot does not run out while the game is paused";

    e->time().setTimeScale(1);
    e->runFor(0.5);
    EXPECT_NE(test::particleState(busy), before);
    EXPECT_FALSE(oneShot) << "and runs out once it goes on";
}

// kBusy sets no seed, so this also requires that the seeds the engine picks are the same from run
// to run, not drawn from a clock or the like.
TEST(EffectsModule, TheSameRunGivesTheSameParticles) {
    auto run = [](bool motion) {
        // A new engine for each run, so no random state or particle carries over.
        test::TestEngine e(MP_TEST_SCENES, true);
        e->module<EffectsModule>()->setSimulateMotion(motion);
        ParticleEmitter& a = test::emitterOf(test::spawnEmitter(*e, kBusy, "A"));
        SceneObject& b = test::spawnEmitter(*e, kBusy, "B");
        for (int i = 0; i < 150; ++i) {
            // B moves 0.1 along X every frame, which brings emission from a moving object into the
            // comparison.
            b.node().setPosition({i * 0.1f, 0, 0});
            e->step();
        }
        std::vector<float> state = test::particleState(a);
        std::vector<float> other = test::particleState(test::emitterOf(b));
        state.insert(state.end(), other.begin(), other.end());
        return state;
    };
    std::vector<float> first = run(true);
    // Guards against a trivial match: at 12 values a particle, more than 500 values means at least
    // 42 particles.
    ASSERT_GT(first.size(), 500u);
    EXPECT_EQ(run(true), first);

    // Counts-only runs see the same births and deaths: the same ages and lifetimes.
    std::vector<float> counts = run(false);
    std::vector<float> agesAndLives;
    // With motion a particle takes 12 values, its age and lifetime first; in a counts-only run
    // those two are all there is. The step must change if particleState writes a different number.
    for (std::size_t i = 0; i < first.size(); i += 12) {
        agesAndLives.insert(agesAndLives.end(), {first[i], first[i + 1]});
    }
    EXPECT_EQ(counts, agesAndLives);
}

// Two emitters share the fixed seed and two have none, all with the same settings otherwise, so
// the seed alone decides whether a pair matches.
TEST(EffectsModule, SeedsDecideWhetherCopiesLookAlike) {
    test::TestEngine e(MP_TEST_SCENES, true);
    e->module<EffectsModule>()->setSimulateMotion(true);
    // The added text starts with a comma because it continues the field list of kBusy.
    std::string fixed = std::string(kBusy) + R"(, "randomSeed": 7)";
    ParticleEmitter& seeded1 = test::emitterOf(test::spawnEmitter(*e, fixed, "S1"));
    ParticleEmitter& seeded2 = test::emitterOf(test::spawnEmitter(*e, fixed, "S2"));
    ParticleEmitter& auto1 = test::emitterOf(test::spawnEmitter(*e, kBusy, "A1"));
    ParticleEmitter& auto2 = test::emitterOf(test::spawnEmitter(*e, kBusy, "A2"));
    e->runFor(1);
    EXPECT_EQ(test::particleState(seeded1), test::particleState(seeded2));
    EXPECT_NE(test::particleState(auto1), test::particleState(auto2))
        << "two impacts side by side do not look like copies";
}

TEST(EffectsModule, DensityScalesRatesAndBursts) {
    struct Case {
        float density;
        int fromRate;
        int fromBurst;
    };
    // Expected counts are 40 and 10 times the density; at 0.25 the burst comes to 2.5 and is
    // rounded up to 3, not down to 2.
    for (Case c : {Case{1, 40, 10}, Case{0.5f, 20, 5}, Case{0.25f, 10, 3}, Case{0, 0, 0}}) {
        SCOPED_TRACE(c.density);
        test::TestEngine e(MP_TEST_SCENES, true);
        e->module<EffectsModule>()->setDensity(c.density);
        // A lifetime of 9 s outlasts the run of 1 s, so the particles alive at the end are all
        // those ever born.
        ParticleEmitter& rate = test::emitterOf(
            test::spawnEmitter(*e, R"("rateOverTime": 40, "startLifetime": [9, 9])", "Rate"));
        ParticleEmitter& burst = test::emitterOf(
            test::spawnEmitter(*e, R"("rateOverTime": 0, "bursts": [[0, 10]], "loop": false,
                   "startLifetime": [9, 9])",
                               "Burst"));
        // Emission ends at 0.2 s and the last particle by 0.5 s, so one second is ample for it to
        // go.
        Ref<SceneObject> oneShot = test::spawnEmitter(
            *e, R"("rateOverTime": 0, "bursts": [[0, 10]], "loop": false, "duration": 0.2,
                   "startLifetime": [0.3, 0.3], "destroyWhenDone": true)",
            "OneShot");
        e->runFor(1);
        // The rate is spread over frames, so the count may be off by one where a birth falls near
        // the end.
        EXPECT_NEAR(static_cast<double>(rate.particleCount()), c.fromRate, 1);
        // Both sides are whole numbers, so this tolerance amounts to an exact match.
        EXPECT_NEAR(static_cast<double>(burst.particleCount()), c.fromBurst, 0.5);
        // At density 0 no particle is ever born, so removal cannot depend on a last particle
        // dying.
        EXPECT_FALSE(oneShot) << "a thinned-out effect still removes itself";
    }
    // A density outside 0..1 is clamped to the nearer end.
    test::TestEngine e(MP_TEST_SCENES, true);
    EffectsModule& fx = *e->module<EffectsModule>();
    fx.setDensity(3);
    EXPECT_EQ(fx.density(), 1.0f);
    fx.setDensity(-1);
    EXPECT_EQ(fx.density(), 0.0f);
}

TEST(EffectsModule, EachBadSettingIsOneLineAndTheEffectStillRuns) {
    struct Case {
        const char* fields;
        const char* line;  // the part of the one line that must be there
        // An upper bound that shows the replacement value at work: the base rate of 100 over 2 s
        // gives about 200 births, while a rate or a limit corrected to 0 gives none.
        std::size_t mostParticles;
    };
    // Several cases hold two faults in one setting, such as both bursts or both sheet numbers, and
    // still may produce only a single line.
    const Case cases[] = {
        {R"("rateOverTime": -5)", "rateOverTime is -5, below 0, using 0", 0},
        {R"("startLifetime": [-1, 2])", "startLifetime min is -1, below 0, using 0", 200},
        {R"("startSize": [0.5, -3])", "startSize max is -3, below 0, using 0", 200},
        {R"("duration": -2, "loop": false)", "duration is -2, below 0, using 0", 50},
        {R"("maxParticles": 5000000)", "maxParticles is 5000000, capped at 10000", 200},
        {R"("maxParticles": -4)", "maxParticles is -4, using 0", 0},
        {R"("colorOverLifetime": [])", "colorOverLifetime has no keys, using white", 200},
        {R"("sizeOverLifetime": [])", "sizeOverLifetime has no keys, using a constant size", 200},
        {R"("colorOverLifetime": [[0, 255, 128, 0, 1], [1, 1, 1, 1, 0]])",
         "colorOverLifetime has a key outside 0..1", 200},
        {R"("texture": "fx/no_such_picture")",
         "texture \"fx/no_such_picture\" is not under content/textures, drawing a soft dot "
         "instead",
         200},
        {R"("coneAngle": 400)", "coneAngle is 400, outside 0..90, using 90", 200},
        {R"("axis": [0, 0, 0])", "axis has no direction, using up (0, 1, 0)", 200},
        {R"("bursts": [[-1, 5], [0.5, -3]])", "a burst has a negative time or count", 300},
        {R"("textureSheet": [0, 2.5])", "textureSheet has 0, a whole number 1..16", 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        test::TestEngine e(MP_TEST_SCENES, true);
        e->module<EffectsModule>()->setSimulateMotion(true);
        // Taken before the spawn, because the log outlives each engine and the line may appear as
        // soon as the emitter starts.
        std::size_t logStart = platform::Log::capturedTotal();
        // The emitter sits on a child, so the message has to give the full path Wreck/Fx. The
        // case's fields come last, after the base ones: where both name a key, as with
        // rateOverTime, the case's value is the one that counts.
        SceneObject& wreck = test::spawnFromJson(
            *e, std::string(R"({"name": "Wreck", "children": [{"name": "Fx", "components": [
                {"type": "ParticleEmitter", "rateOverTime": 100, "startLifetime": [1, 2], )") +
                    c.fields + "}]}]}");
        ParticleEmitter& emitter = *wreck.getComponentInChildren<ParticleEmitter>();
        // It plays again with the settings as they now are.
        emitter.stop();
        // Drops the particles already born, so the final count covers only the run with the
        // corrected settings.
        emitter.clear();
        emitter.play();
        e->runFor(2);
        int lines = 0;
        for (const auto& l : platform::Log::capturedSince(logStart)) {
            // Only lines with the module's prefix are counted; other messages do not matter here.
            if (l.text.rfind("FX: ", 0) == 0) {
                ++lines;
                EXPECT_EQ(l.text.find("FX: \"Wreck/Fx\": "), 0u) << l.text;
                EXPECT_NE(l.text.find(c.line), std::string::npos) << l.text;
            }
        }
        // The emitter has started twice by now, at the spawn and at play(), so a check repeated on
        // each start would give two lines.
        EXPECT_EQ(lines, 1) << "one line, and not again when it plays again";
        EXPECT_LE(emitter.particleCount(), c.mostParticles);
    }
}

TEST(EffectsModule, ABadSettingInATemplateIsToldOnceForAllItsCopies) {
    test::TempDir content;
    std::filesystem::create_directories(content.path() / "templates");
    // Written before the engine is made, so the template is in place whenever the engine looks for
    // it.
    std::ofstream(content.path() / "templates" / "Spray.json")
        << R"({"name": "Spray", "components": [{"type": "ParticleEmitter", "loop": false,
              "duration": 0.1, "bursts": [[0, 3]], "startLifetime": [-0.5, 0.5],
              "destroyWhenDone": true}]})";
    test::TestEngine e(content.path(), true);
    auto spray = e->findTemplate("Spray");
    ASSERT_NE(spray, nullptr);
    // One copy a frame, so later copies start after the first has already been reported.
    for (int i = 0; i < 20; ++i) {
        e->instantiate(*spray, glm::vec3(i, 0, 0));
        e->step();
    }
    int lines = 0;
    for (const auto& l : platform::Log::captured()) {
        // Adds one for a line that starts with this text, naming the template rather than any one
        // copy.
        lines += l.text.find("FX: \"Spray\": startLifetime min is -0.5") == 0 ? 1 : 0;
    }
    EXPECT_EQ(lines, 1);
    // The last copy needs at most 0.1 s of emission and 0.5 s of lifetime, 0.6 s in all.
    e->runFor(1);
    // Copies carry the template's name, so one look-up by name covers all twenty.
    EXPECT_EQ(e->world().find("Spray"), nullptr) << "every copy still removed itself";
}

TEST(EffectsModule, GradientKeysAreReadFromFilesAndBadOnesRefuseTheFile) {
    test::TestEngine e(MP_TEST_SCENES, true);
    // The first key has four numbers, leaving out alpha, which then reads as 1; the second gives
    // all five with alpha 0.
    ParticleEmitter& emitter = test::emitterOf(test::spawnEmitter(
        *e, R"("colorOverLifetime": [[0, 1, 0.5, 0.25], [1, 0.2, 0.3, 0.4, 0]])"));
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(emitter.colorOverLifetime.size(), 2u);
    EXPECT_EQ(emitter.colorOverLifetime[0].color, glm::vec4(1, 0.5f, 0.25f, 1)) << "alpha 1";
    EXPECT_EQ(emitter.colorOverLifetime[1].time, 1.0f);
    EXPECT_EQ(emitter.colorOverLifetime[1].color.w, 0.0f);

    // The builder is called directly because it hands back the error text and the roots, without
    // touching the running scene.
    platform::SceneBuilder builder(e->templates());
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::string error;
    EXPECT_FALSE(builder.buildScene(
        "fx.json",
        "{\"objects\": [{\"name\": \"Smoke\", \"components\": [\n"
        "  {\"type\": \"ParticleEmitter\", \"colorOverLifetime\": [[0, 1, 1]]}]}]}",
        roots, error));
    EXPECT_NE(error.find("fx.json:2:"), std::string::npos) << error;
    EXPECT_NE(error.find("object \"Smoke\": ParticleEmitter.colorOverLifetime item 0 expects a "
                         "colour key of 5 numbers [time, r, g, b, a]"),
              std::string::npos)
        << error;
    // A number a double holds but a float does not would turn the colour infinite.
    roots.clear();
    // The first message contains the very words searched for next, so text left over would let the
    // second check pass by itself.
    error.clear();
    // 1e39 lies above the largest float, about 3.4e38, and is refused with the same message as a
    // key of the wrong length.
    EXPECT_FALSE(builder.buildScene("fx.json",
                                    "{\"objects\": [{\"name\": \"Smoke\", \"components\": [\n"
                                    "  {\"type\": \"ParticleEmitter\", \"colorOverLifetime\": "
                                    "[[0, 1e39, 1, 1]]}]}]}",
                                    roots, error));
    EXPECT_NE(error.find("colorOverLifetime item 0 expects a colour key"), std::string::npos)
        << error;
}

TEST(EffectsModule, WithoutTheModuleAnEmitterSaysSoOnceAndDoesNothing) {
    // The second argument leaves the platform's modules out here; the other tests pass true to
    // have EffectsModule installed.
    test::TestEngine e(MP_TEST_SCENES, false);
    ParticleEmitter& emitter = test::emitterOf(test::spawnEmitter(*e, "", "Lonely"));
    e->runFor(0.5);
    EXPECT_TRUE(e.logged("FX: \"Lonely\": there is no EffectsModule in the engine"));
    // Without the module nothing drives the emitter, so it must not claim to be alive, or code
    // waiting for it to finish would wait forever.
    EXPECT_FALSE(emitter.isAlive());
    EXPECT_EQ(emitter.particleCount(), 0u);
}
