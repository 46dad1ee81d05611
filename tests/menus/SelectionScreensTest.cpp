// The selection screens and the story board as a player sees them in a window, drawn for real
// (SDL's offscreen driver on Mesa's software GL) and checked where things must be: a buy button
// lit only while it can be pressed, the bought gun's offers gone, the story's picture under its
// caption. With MP_TEST_SCREENSHOT_DIR set the pictures are kept there to look at.
#include <gtest/gtest.h>

#include "menus/AnimationManager.h"
#include "menus/PlayerSelection.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/store/Prefs.h"

namespace {

constexpr glm::ivec2 kSize{960, 540};  // half the canvas: canvas point p is pixel p / 2

glm::vec3 at(const platform::Bitmap& b, glm::vec2 canvas) {
    // Canvas points count from the bottom left; the picture's rows from the top.
    int x = static_cast<int>(canvas.x / 2);
    int y = static_cast<int>((1080 - canvas.y) / 2);
    const std::uint8_t* p = b.pixels().data() + (static_cast<std::size_t>(y) * b.width() + x) * 4;
    return {p[0], p[1], p[2]};
}

bool orange(glm::vec3 c) {
    return c.x > 200 && c.y > 100 && c.y < 175 && c.z < 80;
}

class SelectionScreensTest : public ::testing::Test {
protected:
    void SetUp() override { MP_REQUIRE_GL(); }
};

TEST_F(SelectionScreensTest, TheRiderCarouselLightsBuyOnlyWhileTheCoinsReach) {
    test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
    e->prefs().setInt("CashPref", 2500);
    e.load("PlayerSelection");
    e.screenshot(2, kSize);
    game::PlayerSelection::SelectCount = 2;  // rider 3, 2000 coins
    platform::Bitmap affordable = e.screenshot(3, kSize, "rider_affordable");
    const glm::vec2 buy{960 - 195, 80};
    EXPECT_TRUE(orange(at(affordable, buy))) << "lit at 2500 coins";
    e->prefs().setInt("CashPref", 1999);
    platform::Bitmap shortOf = e.screenshot(3, kSize, "rider_short");
    EXPECT_FALSE(orange(at(shortOf, buy))) << "dimmed below the price";
    // The rider turns: the stand and the bike are drawn in the middle of the screen.
    glm::vec3 middle = at(shortOf, {960, 600});
    EXPECT_NE(middle, at(shortOf, {960, 1000})) << "something stands in the middle";
}

TEST_F(SelectionScreensTest, TheGunCardsShowTheOffersTheirCoinsAllow) {
    test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
    e->prefs().setInt("CashPref", 150);
    e.load("GunSelection");
    platform::Bitmap shot = e.screenshot(3, kSize, "guns_150");
    // Gun 4's buy ribbon (orange) under its card; gun 5 still behind its locked cover.
    const glm::vec2 ribbon4{960 + 370 - 110, 540 - 203 + 24};
    const glm::vec2 ribbon5{960 + 740 - 110, 540 - 203 + 24};
    EXPECT_TRUE(orange(at(shot, ribbon4)));
    EXPECT_FALSE(orange(at(shot, ribbon5)));
}

TEST_F(SelectionScreensTest, TheStoryBoardShowsItsPictureOverTheLevel) {
    test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
    game::AnimationManager::isSkipped = true;  // as the cut-scene leaves it at the hand-over
    e.load("level1");
    platform::Bitmap shot = e.screenshot(4, kSize, "story_level1");
    game::AnimationManager::isSkipped = false;
    // The picture fills the frame above the typed dialogue; the board's own black is around it.
    glm::vec3 picture = at(shot, {960, 700});
    glm::vec3 margin = at(shot, {30, 600});
    EXPECT_GT(picture.x + picture.y + picture.z, 60) << "a picture, not the board's black";
    EXPECT_LT(margin.x + margin.y + margin.z, 40);
}

}  // namespace
