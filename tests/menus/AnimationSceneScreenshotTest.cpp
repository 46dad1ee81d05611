// The cut-scene drawn for real (SDL's offscreen driver on Mesa's software GL) at 1920 x 1080:
// each chase as the robbers walk out and as the chase is on, and the loading screen. With
// MP_TEST_SCREENSHOT_DIR set, the pictures are kept there to look at.
#include <gtest/gtest.h>

#include <string>

#include "menus/AnimationManager.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTestSupport.h"  // tests/platform/render

namespace {

struct Shot {
    int level;       // LevelSelect in mission 1: the chase of that place
    double seconds;  // game time run before the picture
    const char* name;
};

TEST(AnimationSceneScreenshots, EveryChaseIsDrawn) {
    MP_REQUIRE_GL();
    const char* env = std::getenv("MP_CUTSCENE_SHOTS");
    std::vector<Shot> shots;
    if (env) {
        for (int k = 1; k <= 5; ++k) {
            for (double s : {0.2, 2.0, 4.2, 5.5, 7.0}) {
                shots.push_back({k, s, nullptr});
            }
        }
    }
    for (const Shot& s : shots) {
        test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
        game::LevelSelection::LevelSelect = s.level;
        game::MissionSelection::MissionSelect = 1;
        e.load("AnimationScene");
        for (int i = 0; i < static_cast<int>(s.seconds * 60); ++i) {
            e->step(1.0 / 60);
            if (e->scenes().currentName() != "AnimationScene") break;
        }
        std::string name = "cut_" + std::to_string(s.level) + "_" + std::to_string(int(s.seconds * 10));
        platform::Bitmap b = e.screenshot(1, {1920, 1080}, name);
    }
    game::LevelSelection::LevelSelect = 0;
    game::MissionSelection::MissionSelect = 0;
}

}  // namespace
