// Every menu screen and panel drawn for real in a window (SDL's offscreen driver on Mesa's
// software GL) at 1920 x 1080, and checked where its main parts must be. With
// MP_TEST_SCREENSHOT_DIR set, the pictures are kept there to look at.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menus/GameSettings.h"
#include "menus/MissionSelection.h"
#include "platform/ads/AdService.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTestSupport.h"  // tests/platform/render
#include "platform/store/Prefs.h"

namespace {

// A table of shots drives one loop: each entry names a scene, optional preparation, and a canvas
// point with the colour test it must pass. For each entry the loop builds a fresh engine, runs
// `before`, loads the scene, hangs a hook in it that runs `setUp` in frame 1, takes the screenshot
// and samples the point. The colour tests accept ranges, not exact values, so small differences in
// shading do not fail them. The ad settings and the chosen mission are static and outlive the
// engines, which is why they are reset around the shots.
struct Shot {
    const char* name;
    const char* scene;
    // Runs in the first frame: opens a panel, sets a value.
    std::function<void(platform::Engine&)> setUp;
    // A canvas point (1920 x 1080, y down as in the picture) and what must be drawn there.
    glm::ivec2 point;
    // Null means that only a non-empty picture is asked for, as for "gun_selection" and "loading";
    // `what` is then never printed.
    std::function<bool(glm::ivec4)> expect;
    const char* what;
    int frames = 6;
    // Runs before the scene loads: what the store holds, what was chosen before.
    std::function<void(platform::Engine&)> before = nullptr;
};

// Channels run from 0 to 255: (240, 130, 40) passes, while the yellower (240, 180, 40) fails on
// its green.
bool orange(glm::ivec4 c) {
    return c.x > 200 && c.y > 90 && c.y < 170 && c.z < 80;
}
// The lower limit on blue keeps a black pixel from passing as a panel; adBackdrop() wants blue
// below 30, so no pixel satisfies both.
bool panel(glm::ivec4 c) {
    return c.x < 50 && c.y < 50 && c.z > 30 && c.z < 90;
}
bool green(glm::ivec4 c) {
    return c.y > 150 && c.x < 120 && c.z < 140;
}
bool purple(glm::ivec4 c) {
    return c.z > 200 && c.x > 90 && c.x < 170 && c.y < 120;
}
bool adBackdrop(glm::ivec4 c) {
    return c.x < 20 && c.y < 20 && c.z < 30;
}

// The path is captured by value because the function runs long after show() has returned. A path
// that finds nothing is passed over, and the colour check has to tell.
std::function<void(platform::Engine&)> show(std::string path) {
    return [path](platform::Engine& e) {
        if (platform::SceneObject* o = e.world().findPath(path)) {
            o->setActive(true);
        }
    };
}

TEST(MenuScreenshots, EveryScreenAndPanelIsDrawnWhereItBelongs) {
    MP_REQUIRE_GL();
    const Shot shots[] = {
        {"consent_question", "0", show("Canvas/Terms"), {1360, 700}, green, "the Yes button"},
        {"consent_policy", "0", show("Canvas/Policy"), {420, 540}, panel, "the policy panel"},
        {"main_menu", "1", nullptr, {1200, 430}, orange, "the Play button"},
        {"main_bonus", "1", show("Canvas/Bonus"), {460, 540}, panel, "the bonus panel"},
        {"main_remove_ads", "1", show("Canvas/RemoveAds"), {500, 540}, panel, "the purchase panel"},
        {"main_settings", "1", show("Canvas/Settings"), {600, 950}, panel, "the settings panel"},
        {"main_exit", "1", show("Canvas/Exit"), {560, 540}, panel, "the exit question"},
        {"main_ad_choice", "1", show("Canvas/AdChoice"), {460, 540}, panel, "the ad choices"},
        {"player_selection", "2", nullptr, {1300, 975}, green, "the Ride button"},
        {"mission_selection", "3", nullptr, {1190, 960}, purple, "the video offer"},
        {"mission_unlock", "3", show("Canvas/Unlock"), {500, 540}, panel, "the unlock panel"},
        {"level_selection", "4", nullptr, {960, 960}, purple, "the video offer"},
        {"gun_selection", "5", nullptr, {960, 200}, nullptr, nullptr},
        {"loading", "AnimationScene", nullptr, {960, 200}, nullptr, nullptr, 1},
        {"main_menu_large",
         "1",
         [](platform::Engine&) {
             game::GameSettings::setUiScalePercent(150);
             game::GameSettings::setColorBlindPalette(true);
         },
         {700, 400},
         orange,
         "the Play button, bigger"},
        {"level_selection_mission2",
         "4",
         nullptr,
         {960, 960},
         purple,
         "the video offer",
         6,
         [](platform::Engine& e) {
             // Set in `before` so that the screen finds both values when it loads; `setUp` would
             // come only in frame 1.
             e.prefs().setInt("LevelOpen", 7);
             game::MissionSelection::MissionSelect = 2;
         }},
        {"ad_video",
         "1",
         [](platform::Engine&) {
             // Thirty seconds keep the ad on screen for the few frames of the shot.
             platform::AdService::rewardedSeconds = 30;
             if (auto* ads = platform::AdService::find()) {
                 ads->ShowRewardedAd(4);
             }
         },
         {100, 100},
         adBackdrop,
         "the ad's backdrop over everything"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        platform::AdService::resetSettings();
        test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
        if (s.before) {
            s.before(*e);
        }
        e.load(s.scene);
        auto& hook = e->world().createObject("Hook").addComponent<test::FrameHook>();
        std::function<void(platform::Engine&)> setUp = s.setUp;
        platform::Engine* engine = &*e;
        hook.fn = [setUp, engine](int frame) {
            // The scene is loaded by now, so its objects can be found; the later frames draw what
            // was opened here.
            if (frame == 1 && setUp) {
                setUp(*engine);
            }
        };
        platform::Bitmap b = e.screenshot(s.frames, {1920, 1080}, std::string("menu_") + s.name);
        // The pixel reads below need a bitmap, so an empty one ends the whole test, not just this
        // shot.
        ASSERT_FALSE(b.empty());
        if (s.expect) {
            EXPECT_TRUE(s.expect(test::pixel(b, s.point.x, s.point.y)))
                << s.what << " at " << s.point.x << ", " << s.point.y << ": "
                << test::pixel(b, s.point.x, s.point.y).x << " "
                << test::pixel(b, s.point.x, s.point.y).y << " "
                << test::pixel(b, s.point.x, s.point.y).z;
        }
    }
    // Without these two lines the 30-second ad and mission 2 set by the last shots would reach
    // later tests in the same process.
    platform::AdService::resetSettings();
    game::MissionSelection::MissionSelect = 0;
}

}  // namespace
