// The level scene in a window as a player sees it: the briefing panel with its caption and Play
// button over the street, then the play screen with the rider. Drawn for real by the game
// binary (SDL's offscreen driver on Mesa's software GL) and checked where things must be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "helpers/CommandRun.h"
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
bool lit(glm::ivec3 c) {
    return c.x + c.y + c.z > 240;
}
bool white(glm::ivec3 c) {
    return c.x > 215 && c.y > 215 && c.z > 215;
}
bool yellow(glm::ivec3 c) {
    return c.x > 200 && c.y > 160 && c.z < 90;
}
bool green(glm::ivec3 c) {
    return c.y > 170 && c.x < 120 && c.z < 120;
}
bool red(glm::ivec3 c) {
    return c.x > 150 && c.y < 80 && c.z < 80;
}
// Red under the night's light: the rider's leathers in the dark street.
bool dimRed(glm::ivec3 c) {
    return c.x > 60 && c.x > 3 * c.y && c.x > 3 * c.z;
}
// The gas pedal's see-through green over whatever street lies under it.
bool gasGreen(glm::ivec3 c) {
    return c.y > c.x + 25;
}

// Runs the game in a window on SDL's offscreen driver (Mesa's software GL) with `args` and
// returns its last frame, 1280 x 720.
platform::Bitmap shoot(const test::TempDir& data, const std::string& name,
                       const std::string& args) {
    const std::filesystem::path shot = data / name.c_str();
    test::CommandRun r =
        test::runGame("--scene level1 --size 1280x720 --screenshot " + test::quoted(shot) +
                          " --data-dir " + test::quoted(data.path()) + " " + args,
                      "SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}");
    EXPECT_EQ(r.code, 0) << "the game could not draw a frame:\n" << r.output;
    platform::Bitmap b;
    std::string error;
    EXPECT_TRUE(platform::Bitmap::load(shot.string(), b, error)) << error;
    if (const char* keep = std::getenv("MP_TEST_SCREENSHOT_DIR")) {
        std::error_code ec;
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return b;
}

}  // namespace

TEST(LevelScreenshot, BriefingPanelTextAndStreetAreWhereTheyBelong) {
    test::TempDir data;
    platform::Bitmap b = shoot(data, "level1_briefing.png", "--frames 5");
    ASSERT_EQ(b.width(), 1280);
    ASSERT_EQ(b.height(), 720);
    // The canvas (1920 x 1080) maps 2:3 onto 1280 x 720. The briefing panel is 1100 x 760
    // canvas pixels round the centre: x 273..1006, y 107..613 in the picture.
    EXPECT_GT(count(b, 300, 320, 980, 340, dark), 600) << "the panel's dark face";
    // Its top is left to the story typed out over it; the caption and the buttons lie below.
    EXPECT_GT(count(b, 520, 262, 760, 307, gold), 150) << "the level caption";
    EXPECT_GT(count(b, 510, 465, 770, 530, orange), 12000) << "the Play button";
    EXPECT_EQ(count(b, 520, 140, 760, 240, gold), 0) << "nothing of the caption under the story";
    // Outside the panel the club district at night: lit windows and neon on the blocks to
    // either side of the street.
    EXPECT_GT(count(b, 100, 0, 273, 560, lit), 2000) << "the blocks on the left";
    EXPECT_GT(count(b, 1006, 0, 1280, 560, lit), 2000) << "the blocks on the right";
    std::set<int> colours;
    for (int y = 0; y < 720; y += 7) {
        for (int x = 0; x < 1280; x += 7) {
            glm::ivec3 c = at(b, x, y);
            colours.insert(c.x / 16 * 256 + c.y / 16 * 16 + c.z / 16);
        }
    }
    EXPECT_GT(colours.size(), 40u) << "a drawn scene, not a blank picture";
}

// The level in play, as the bot rides it some seconds after the briefing's Play: the rider
// on the bike in the middle of the picture, the play screen's counters along the top, the
// minimap in the top left corner, the health bar in the bottom left and the thumbs' controls
// in the bottom corners.
TEST(LevelScreenshot, ThePlayScreenShowsTheRiderTheCountersTheMinimapAndTheControls) {
    test::TempDir data;
    platform::Bitmap b = shoot(data, "level1_play.png", "--autoplay --frames 240");
    ASSERT_EQ(b.width(), 1280);
    ASSERT_EQ(b.height(), 720);
    EXPECT_LT(count(b, 510, 415, 770, 480, orange), 500) << "the briefing's Play is gone";
    // The rider (the first rider's red leathers) from behind, where the chase camera keeps
    // the bike: the middle of the picture, below the horizon.
    EXPECT_GT(count(b, 560, 280, 760, 500, dimRed), 600) << "the rider";
    // Top middle: the time bar (yellow, nearly full), the red bars of the three gangster cars.
    EXPECT_GT(count(b, 440, 26, 800, 44, yellow), 3000) << "the time bar";
    // (A window's frames take the time they take, so the ride has gone on a while when the
    // machine is busy: a car or two may be down and its bar emptied.)
    EXPECT_GT(count(b, 355, 104, 930, 122, red), 1200) << "the gangster cars' bars";
    // Top left: the minimap, a round map with its white rim and the rider's yellow arrow in
    // the middle (canvas 175..475 x 30..330).
    EXPECT_GT(count(b, 117, 20, 317, 220, white), 500) << "the minimap's rim";
    EXPECT_GT(count(b, 200, 100, 234, 140, yellow), 30) << "the rider's arrow on the minimap";
    EXPECT_GT(count(b, 117, 20, 317, 220, red), 60) << "the gangster cars' red marks on it";
    // Bottom left: the health bar, green (the rider may have taken a hit or two); bottom
    // right: the gas pedal.
    EXPECT_GT(count(b, 32, 668, 150, 690, green), 1500) << "the health bar";
    // (Its see-through face takes the street's colours, and darkens while the bot holds it: the
    // label is what always shows.)
    EXPECT_GT(count(b, 1100, 450, 1250, 640, gasGreen) + 40 * count(b, 1130, 520, 1220, 565, white),
              4000)
        << "the gas pedal";
}
