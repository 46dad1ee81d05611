// The quality presets as the player meets them: every preset still draws the scene (the meshes
// in their colours where the camera puts them, the sky, the shadows where the preset has them)
// with the interface sharp at the window's own resolution; the --quality choice holds for the
// run without touching the stored one; and the automatic choice settles from frame times alone.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "RenderTestSupport.h"
#include "platform/fx/EffectsModule.h"
#include "platform/render/Camera.h"
#include "platform/render/QualityChooser.h"
#include "platform/render/QualityPreset.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderModule.h"
#include "platform/store/Prefs.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectPlacement.h"

using platform::Bitmap;
using platform::QualityPreset;
using platform::QualitySettings;

namespace {

constexpr glm::ivec2 kSize{1280, 720};

glm::ivec2 worldToPicture(glm::vec3 world) {
    platform::Camera* cam = platform::Camera::main();
    EXPECT_NE(cam, nullptr);
    glm::vec3 s = cam->worldToScreenPoint(world, kSize);
    return {static_cast<int>(s.x), kSize.y - 1 - static_cast<int>(s.y)};
}

// The mean colour of the 9 x 9 pixels around `at`: a lower render scale blurs edges, not areas.
glm::ivec4 patch(const Bitmap& b, glm::ivec2 at) {
    glm::ivec4 sum{0};
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            sum += test::pixel(b, at.x + dx, at.y + dy);
        }
    }
    return sum / 81;
}

struct Region {
    const char* what;
    glm::vec3 world;
};
const Region kRegions[] = {
    {"the red box", {1.2f, 1, 0}},
    {"the blue sphere", {4.5f, 1, 1.5f}},
    {"the yellow cylinder", {-1.5f, 1, 5}},
};

}  // namespace

TEST(QualityPresets, EveryPresetDrawsTheSceneAndASharpInterface) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    auto* renderer = e->module<platform::RenderModule>();
    renderer->setQualityOverride(std::nullopt);
    std::vector<Bitmap> shots;
    for (int preset = 0; preset < QualityPreset::kCount; ++preset) {
        QualitySettings::choose(e->prefs(), preset);
        shots.push_back(e.screenshot(
            3, kSize, std::string("render_quality_") + QualityPreset::at(preset).name));
        ASSERT_EQ(shots.back().width(), kSize.x);
        const QualityPreset& q = QualityPreset::at(preset);
        SCOPED_TRACE(q.name);
        EXPECT_EQ(renderer->qualityPreset(), preset);
        EXPECT_EQ(renderer->sceneSize(), glm::ivec2(glm::round(glm::vec2(kSize) * q.renderScale)))
            << "the 3D view is drawn at the preset's scale";
        const platform::RenderStats& stats = renderer->lastStats();
        EXPECT_EQ(stats.shadowCasters > 0, q.shadowResolution > 0);
        EXPECT_FALSE(e.logged("GL error"));
    }
    const Bitmap& high = shots[2];
    for (int preset = 0; preset < QualityPreset::kCount; ++preset) {
        SCOPED_TRACE(QualityPreset::at(preset).name);
        const Bitmap& shot = shots[static_cast<std::size_t>(preset)];
        for (const Region& r : kRegions) {
            const glm::ivec2 at = worldToPicture(r.world);
            EXPECT_TRUE(test::near(patch(shot, at), patch(high, at), 24)) << r.what;
        }
        EXPECT_TRUE(test::near(test::pixel(shot, 700, 10), {140, 179, 224, 255}, 3)) << "the sky";
        // The title's letters are drawn over the stretched picture at full resolution: as many
        // white pixels, and as crisp, at every scale.
        platform::SceneObject* title = e->world().findPath("Canvas/Panel/Title");
        ASSERT_NE(title, nullptr);
        platform::GuiRect g =
            platform::CanvasScaler(kSize).canvasToGui(platform::RectPlacement::rectOf(*title));
        const glm::ivec2 lo{static_cast<int>(g.x), static_cast<int>(g.y)};
        const glm::ivec2 hi{static_cast<int>(g.x + g.width), static_cast<int>(g.y + g.height)};
        auto white = [](glm::ivec4 c) { return c.x > 200 && c.y > 200 && c.z > 200; };
        const int ink = test::countPixels(shot, lo, hi, white);
        const int highInk = test::countPixels(high, lo, hi, white);
        EXPECT_GT(highInk, 300);
        EXPECT_NEAR(ink, highInk, highInk / 20);
    }
    // Shadows darken the ground where the preset has them, and nowhere without.
    auto darkPixels = [&](const Bitmap& b) {
        return test::countPixels(b, {0, kSize.y / 2}, kSize,
                                 [](glm::ivec4 c) { return c.x + c.y + c.z < 200; });
    };
    EXPECT_GT(darkPixels(high), darkPixels(shots[0]) + 1000);
    EXPECT_GT(darkPixels(shots[1]), darkPixels(shots[0]) + 500) << "Medium has shadows too";
}

TEST(QualityPresets, TheCommandLineChoiceHoldsForTheRunAndLeavesTheStoredOne) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    auto* renderer = e->module<platform::RenderModule>();
    QualitySettings::choose(e->prefs(), 3);
    renderer->setQualityOverride(QualitySettings::parseChoice("low"));
    ASSERT_FALSE(e.screenshot(2, kSize).empty());
    EXPECT_EQ(renderer->qualityPreset(), 0);
    EXPECT_EQ(renderer->sceneSize(), kSize / 2);
    EXPECT_EQ(QualitySettings::choice(e->prefs()), 4) << "the stored choice is untouched";
    renderer->setQualityOverride(std::nullopt);
    ASSERT_FALSE(e.screenshot(2, kSize).empty());
    EXPECT_EQ(renderer->qualityPreset(), 3);
}

TEST(QualityPresets, APresetThinsTheDrawnParticlesButNotTheEffectsThemselves) {
    // An effect that emitted fewer particles at a lower preset would end sooner and take its
    // object away frames earlier than headless: a window ride would then not replay the same.
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    auto* renderer = e->module<platform::RenderModule>();
    for (const char* preset : {"low", "medium"}) {
        renderer->setQualityOverride(QualitySettings::parseChoice(preset));
        ASSERT_FALSE(e.screenshot(2, kSize).empty());
        EXPECT_LT(QualityPreset::at(renderer->qualityPreset()).effectDensity, 1.0f) << preset;
        EXPECT_EQ(e->module<platform::EffectsModule>()->density(), 1.0f) << preset;
    }
}

TEST(QualitySettings, ChoicesReadBackAndBadValuesReadAsTheDefault) {
    std::unique_ptr<platform::Prefs> store = platform::Prefs::openInMemory();
    platform::Prefs& prefs = *store;
    EXPECT_EQ(QualitySettings::choice(prefs), 1 + QualityPreset::kDefault);
    EXPECT_EQ(QualitySettings::label(prefs), "Medium");
    for (int bad : {-1, 5, 99}) {
        prefs.setInt(QualitySettings::kKey, bad);
        EXPECT_EQ(QualitySettings::preset(prefs), QualityPreset::kDefault) << bad;
    }
    QualitySettings::setChoice(prefs, QualitySettings::kAuto);
    EXPECT_TRUE(QualitySettings::automatic(prefs));
    EXPECT_EQ(QualitySettings::label(prefs), "Auto");
    EXPECT_EQ(QualitySettings::label(prefs, 1), "Auto (Medium)");
    struct Case {
        const char* text;
        std::optional<int> choice;
    };
    const Case cases[] = {
        {"auto", 0},  {"Low", 1},         {"MEDIUM", 2},          {"high", 3},
        {"ultra", 4}, {"", std::nullopt}, {"best", std::nullopt}, {"high ", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(QualitySettings::parseChoice(c.text), c.choice) << '"' << c.text << '"';
    }
}

// The automatic choice from frame times alone: a run of frames at each preset tried, settling
// frames skipped, then down while the rate is missed, one try up when there is room.
TEST(QualityChooser, SettlesOnTheHighestPresetThatHoldsTheRate) {
    // Frame seconds at each of the four presets, cheapest first.
    struct Case {
        const char* what;
        float seconds[4];
        int start;
        int chosen;
    };
    const Case cases[] = {
        {"fast everywhere: up to the top", {0.004f, 0.006f, 0.008f, 0.010f}, 2, 3},
        {"the start holds, the next one up misses", {0.005f, 0.008f, 0.011f, 0.030f}, 2, 2},
        {"the start holds without room: no try up", {0.005f, 0.008f, 0.0160f, 0.020f}, 2, 2},
        {"too slow at the start: down until one holds", {0.012f, 0.020f, 0.030f, 0.040f}, 2, 0},
        {"even the cheapest misses: it is still the best", {0.050f, 0.060f, 0.070f, 0.080f}, 2, 0},
        {"down one step, then held", {0.008f, 0.015f, 0.025f, 0.040f}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::QualityChooser::Settings s;
        s.settleFrames = 3;
        s.sampleFrames = 8;
        platform::QualityChooser chooser(c.start, 4, s);
        int frames = 0;
        while (!chooser.decided() && frames < 1000) {
            // One frame in eight is a stall: the 75th percentile does not see it.
            const float stall = frames % 8 == 7 ? 0.1f : 0.0f;
            chooser.addFrame(c.seconds[chooser.preset()] + stall);
            ++frames;
        }
        ASSERT_TRUE(chooser.decided());
        EXPECT_EQ(chooser.preset(), c.chosen);
        EXPECT_LT(frames, 5 * (3 + 8)) << "a few runs at most";
        EXPECT_FALSE(chooser.addFrame(0.001f)) << "a decided choice stays";
        EXPECT_EQ(chooser.preset(), c.chosen);
    }
}

// A camera that draws into a texture (the minimap) keeps its last picture between redraws at
// the presets that space them out, and still shows what it sees.
TEST(QualityPresets, TextureCamerasRedrawAtThePresetsInterval) {
    MP_REQUIRE_GL();
    const std::filesystem::path content = std::filesystem::path(MP_TEST_SCENES) / "render";
    for (int preset : {0, 3}) {
        const QualityPreset& q = QualityPreset::at(preset);
        SCOPED_TRACE(q.name);
        test::WindowEngine e(content);
        e.loadFile(content / "views.json");
        e->module<platform::RenderModule>()->setQualityOverride(std::nullopt);
        QualitySettings::choose(e->prefs(), preset);
        int drawn = 0, kept = 0;
        auto& hook = e->world().createObject("Hook").addComponent<test::FrameHook>();
        auto* renderer = e->module<platform::RenderModule>();
        hook.fn = [&](int frame) {
            if (frame > 1) {  // the stats of the frame before
                drawn += renderer->lastStats().cameras;
                kept += renderer->lastStats().camerasSkipped;
            }
        };
        ASSERT_FALSE(e.screenshot(13, kSize).empty());
        // Twelve frames of three cameras, one of them into a texture.
        EXPECT_EQ(drawn + kept, 36);
        EXPECT_EQ(kept, 12 - 12 / q.targetInterval);
    }
}
