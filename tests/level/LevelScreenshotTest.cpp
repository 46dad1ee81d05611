// The level scene as a player first sees it in a window: the briefing panel with its caption and
// Play button over the street. Drawn for real by the game binary (SDL's offscreen driver on
// Mesa's software GL) and checked where things must be.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "helpers/TestEngine.h"
#include "platform/render/Bitmap.h"

namespace {

glm::ivec3 at(const platform::Bitmap& b, int x, int y) {
    const std::uint8_t* p = b.pixels().data() + (static_cast<std::size_t>(y) * b.width() + x) * 4;
    return {p[0], p[1], p[2]};
}

int count(const platform::Bitmap& b, int x0, int y0, int x1, int y1, bool (*match)(glm::ivec3)) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += match(at(b, x, y));
        }
    }
    return n;
}

bool dark(glm::ivec3 c) {
    return c.x < 50 && c.y < 50 && c.z < 60;
}
bool orange(glm::ivec3 c) {
    return c.x > 200 && c.y > 100 && c.y < 170 && c.z < 60;
}
bool gold(glm::ivec3 c) {
    return c.x > 200 && c.y > 160 && c.z < 110;
}
bool sky(glm::ivec3 c) {
    return c.z > 170 && c.z > c.x + 40;
}
bool grass(glm::ivec3 c) {
    return c.y > c.x && c.y > c.z && c.y > 60;
}

}  // namespace

TEST(LevelScreenshot, BriefingPanelTextAndStreetAreWhereTheyBelong) {
    test::TempDir data;
    std::string shot = (data.path() / "level1.png").string();
    std::string cmd = "SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy " +
                      std::string(MP_GAME_BINARY) +
                      " --scene level1 --size 1280x720 --frames 5 --screenshot " + shot +
                      " --data-dir " + data.path().string() + " > " +
                      (data.path() / "out.txt").string() + " 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game could not draw a frame";
    platform::Bitmap b;
    std::string error;
    ASSERT_TRUE(platform::Bitmap::load(shot, b, error)) << error;
    ASSERT_EQ(b.width(), 1280);
    ASSERT_EQ(b.height(), 720);
    if (const char* keep = std::getenv("MP_TEST_SCREENSHOT_DIR")) {
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "level1_briefing.png",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // The canvas (1920 x 1080) maps 2:3 onto 1280 x 720. The briefing panel is 1100 x 760
    // canvas pixels round the centre: x 273..1006, y 107..613 in the picture.
    EXPECT_GT(count(b, 300, 320, 980, 340, dark), 600) << "the panel's dark face";
    EXPECT_GT(count(b, 520, 160, 760, 205, gold), 150) << "the level caption";
    EXPECT_GT(count(b, 510, 415, 770, 480, orange), 12000) << "the Play button";
    // Outside the panel: sky above the street, grass and buildings beside it.
    EXPECT_GT(count(b, 560, 0, 720, 40, sky), 4000) << "sky over the street";
    EXPECT_GT(count(b, 0, 560, 250, 720, grass), 5000) << "the verge";
    std::set<int> colours;
    for (int y = 0; y < 720; y += 7) {
        for (int x = 0; x < 1280; x += 7) {
            glm::ivec3 c = at(b, x, y);
            colours.insert(c.x / 16 * 256 + c.y / 16 * 16 + c.z / 16);
        }
    }
    EXPECT_GT(colours.size(), 40u) << "a drawn scene, not a blank picture";
}
