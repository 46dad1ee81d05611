// The game's effect templates drawn for real (SDL's offscreen driver on Mesa's software GL)
// over a plain street: each one changes the picture where it plays and nowhere far from it, in
// at most one draw call per emitter; smoke darkens what is behind it, fire and sparks light it;
// solid things in front hide them.
//
// MP_TEST_SCREENSHOT_DIR=/some/folder keeps the pictures for a look.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTestSupport.h"

using platform::Bitmap;

namespace {

const std::filesystem::path kContent = std::filesystem::path(MP_SOURCE_DIR) / "content";
const std::filesystem::path kStage = std::filesystem::path(MP_TEST_SCENES) / "fx" / "stage.json";
const glm::ivec2 kSize{640, 360};

glm::ivec2 toPicture(glm::vec3 world) {
    glm::vec3 s = platform::Camera::main()->worldToScreenPoint(world, kSize);
    return {static_cast<int>(s.x), kSize.y - 1 - static_cast<int>(s.y)};
}

struct Change {
    int pixels = 0;    // that differ by more than a faint change
    int brighter = 0;  // of them, how many got lighter
};

Change changed(const Bitmap& before, const Bitmap& after, glm::ivec2 min, glm::ivec2 max) {
    Change c;
    for (int y = std::max(min.y, 0); y < std::min(max.y, kSize.y); ++y) {
        for (int x = std::max(min.x, 0); x < std::min(max.x, kSize.x); ++x) {
            glm::ivec4 a = test::pixel(before, x, y), b = test::pixel(after, x, y);
            glm::ivec4 d = glm::abs(a - b);
            if (d.x + d.y + d.z > 24) {
                ++c.pixels;
                c.brighter += b.x + b.y + b.z > a.x + a.y + a.z ? 1 : 0;
            }
        }
    }
    return c;
}

enum class Light { Darkens, Brightens, Both };

struct Shot {
    const char* name;
    glm::vec3 position;
    float yaw;
    double seconds;  // of effect time before the picture
    float reach;     // metres around the position the effect may cover
    Light light;
};

}  // namespace

TEST(EffectsScreenshot, EveryTemplateDrawsWhereItPlays) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kStage);
    Bitmap empty = e.screenshot(1, kSize, "fx_stage");
    ASSERT_FALSE(empty.empty());

    const Shot shots[] = {
        {"Smoke", {-0.5f, 0.3f, 2}, 0, 4.0, 6, Light::Darkens},
        {"Fire", {-0.5f, 0.1f, 2}, 0, 3.0, 6, Light::Both},
        {"Explosion", {0, 0, 3}, 0, 0.2, 8, Light::Brightens},
        {"MuzzleFlash", {0, 1.4f, 0}, 90, 0.02, 2, Light::Brightens},
        {"ImpactSparks", {0, 0.05f, 0}, 0, 0.08, 2, Light::Brightens},
        {"HitExplosion", {0, 0, 1}, 0, 0.15, 3, Light::Brightens},
        {"NitroFlame", {0.8f, 0.7f, 0}, 90, 1.0, 3, Light::Brightens},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        auto t = e->findTemplate(shot.name);
        ASSERT_NE(t, nullptr);
        platform::SceneObject& fx =
            e->instantiate(*t, shot.position, glm::quat(glm::radians(glm::vec3(0, shot.yaw, 0))));
        long frames = std::lround(shot.seconds / e->options().frameStep);
        for (long i = 0; i + 1 < frames; ++i) {
            e->step();
        }
        Bitmap after = e.screenshot(1, kSize, std::string("fx_") + shot.name);
        ASSERT_FALSE(after.empty());
        const platform::RenderStats& stats = e->module<platform::RenderModule>()->lastStats();
        auto emitters = fx.getComponentsInChildren<platform::ParticleEmitter>();
        EXPECT_GE(stats.particleDrawCalls, 1);
        EXPECT_LE(stats.particleDrawCalls, static_cast<int>(emitters.size()));

        // The effect shows around where it plays, and the far corners of the picture stay as
        // they were.
        glm::ivec2 c = toPicture(shot.position);
        glm::ivec2 r = toPicture(shot.position + glm::vec3(shot.reach, 0, 0)) - c;
        int radius = std::max(std::abs(r.x), 8);
        Change near = changed(empty, after, c - glm::ivec2(radius), c + glm::ivec2(radius));
        EXPECT_GT(near.pixels, 20) << "pixels changed near the effect";
        if (shot.light == Light::Darkens) {
            EXPECT_LT(near.brighter, near.pixels / 20);
        } else if (shot.light == Light::Brightens) {
            EXPECT_GT(near.brighter, near.pixels * 19 / 20);
        } else {
            EXPECT_GT(near.brighter, near.pixels / 10);
            EXPECT_LT(near.brighter, near.pixels * 9 / 10);
        }
        EXPECT_EQ(changed(empty, after, {0, 0}, {40, 40}).pixels, 0);
        EXPECT_EQ(changed(empty, after, {kSize.x - 40, 0}, {kSize.x, 40}).pixels, 0);
        e->world().destroy(fx);
        e->world().flushDestroys();
    }
    EXPECT_FALSE(e.logged("GL error"));
    EXPECT_FALSE(e.logged("FX:"));
}

TEST(EffectsScreenshot, SolidThingsHideTheEffectsBehindThem) {
    MP_REQUIRE_GL();
    test::WindowEngine e(kContent);
    e.loadFile(kStage);
    Bitmap empty = e.screenshot(1, kSize);
    // Flames low behind the dark car: they show around it but not through it.
    auto t = e->findTemplate("Fire");
    ASSERT_NE(t, nullptr);
    e->instantiate(*t, glm::vec3(3.2f, 0.3f, 6));
    e->runFor(2);
    Bitmap after = e.screenshot(1, kSize, "fx_behind_car");
    ASSERT_FALSE(after.empty());
    glm::ivec2 side = toPicture({3.0f, 0.5f, 0.0f});
    EXPECT_EQ(changed(empty, after, side - glm::ivec2(6), side + glm::ivec2(6)).pixels, 0)
        << "the car's side, in front of the fire";
    glm::ivec2 above = toPicture({3.2f, 3.5f, 6});
    EXPECT_GT(changed(empty, after, above - glm::ivec2(40), above + glm::ivec2(40)).pixels, 50)
        << "the smoke rising above it";
}
