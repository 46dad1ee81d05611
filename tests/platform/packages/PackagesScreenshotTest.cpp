// The joysticks and the minimap drawn for real (SDL's offscreen driver on Mesa's software GL):
// a held knob where the value puts it, the round map of the overhead camera with its markers, and
// the canvas's stacking over them.
//
// MP_TEST_SCREENSHOT_DIR=/some/folder keeps the picture for a look.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/packages/Minimap.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/packages/ScreenJoystick.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"

using platform::Bitmap;

namespace {

glm::ivec2 picturePoint(glm::vec2 canvas, glm::ivec2 size) {
    platform::CanvasScaler s(size);
    glm::vec2 p = s.screenToGui(s.canvasToScreen(canvas));
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The knob and the rim are whitish over whatever lies under them: a car, the road, grass.
bool light(glm::ivec4 c) {
    return std::min({c.x, c.y, c.z}) > 140 && c.x + c.y + c.z > 450;
}
bool red(glm::ivec4 c) {
    return c.x > 170 && c.y < 70 && c.z < 70;
}
bool cyan(glm::ivec4 c) {
    return c.x < 80 && c.y > 170 && c.z > 170;
}
bool yellow(glm::ivec4 c) {
    return c.x > 180 && c.y > 150 && c.z < 90;
}

}  // namespace

TEST(PackagesScreenshot, SticksAndMinimapShowInTheWindow) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.loadFile(std::string(MP_TEST_SCENES) + "/packages/screen.json");
    auto& left = *e->world().findPath("Canvas/LeftStick")->getComponent<platform::ScreenJoystick>();
    left.hold({0.6f, 0.6f});
    const glm::ivec2 size{1280, 720};
    Bitmap shot = e.screenshot(3, size, "packages_sticks_minimap");
    ASSERT_EQ(shot.width(), size.x);
    const float k = 1280.0f / 1920.0f;

    // The held knob sits up and to the right of its base, bright over the street.
    const glm::ivec2 knob = picturePoint(left.knobCentre(), size);
    const glm::ivec2 base = picturePoint(left.baseCentre(), size);
    EXPECT_EQ(knob - base, glm::ivec2(glm::vec2(72, -72) * k)) << "0.6 of 120 px, y down";
    int ink = 0;
    const int reach = static_cast<int>(120 * 0.42f * k) - 3;
    glm::vec2 c = test::centroid(shot, knob - reach, knob + reach, light, &ink);
    EXPECT_GT(ink, reach * reach * 2) << "a filled knob";
    EXPECT_NEAR(c.x, knob.x, 2.5);
    EXPECT_NEAR(c.y, knob.y, 2.5);
    // The flight stick at rest: its rim shows where nothing covers it, and the panel drawn after
    // it in the canvas hides the part under the panel.
    auto& flight =
        *e->world().findPath("Canvas/FlightStick")->getComponent<platform::ScreenJoystick>();
    const glm::vec2 fc = flight.baseCentre();
    const float diag = 117 * 0.70710677f;  // just inside the rim's outer edge
    const glm::ivec2 openRim = picturePoint(fc + glm::vec2(-diag, diag), size);
    const glm::ivec2 coveredRim = picturePoint(fc + glm::vec2(diag, -diag), size);
    EXPECT_GT(test::countPixels(shot, openRim - 3, openRim + 4, light), 3) << "the rim";
    EXPECT_TRUE(test::near(test::pixel(shot, coveredRim.x, coveredRim.y), {26, 31, 89, 255}, 3))
        << "the panel over the rim";

    // The minimap: round, showing the overhead camera, markers where the map puts them.
    auto& map = *e->world().findPath("Canvas/Minimap")->getComponent<platform::Minimap>();
    const platform::UiRect frame = map.pictureRect();
    const glm::ivec2 corner = picturePoint({frame.min.x + 8, frame.max.y - 8}, size);
    EXPECT_TRUE(test::near(test::pixel(shot, corner.x, corner.y), {140, 179, 224, 255}, 6))
        << "outside the circle the street view shows (" << corner.x << ", " << corner.y << ")";
    for (const auto& [path, looks] :
         {std::pair<const char*, bool (*)(glm::ivec4)>{"RedCar", red}, {"Target", cyan}}) {
        SCOPED_TRACE(path);
        auto* marker = e->world().findPath(path)->getComponent<platform::MinimapMarker>();
        auto blip = map.blipOf(*marker);
        ASSERT_TRUE(blip);
        const glm::ivec2 at = picturePoint(blip->position, size);
        glm::vec2 mc = test::centroid(shot, at - 10, at + 10, looks, &ink);
        EXPECT_GT(ink, 60);
        EXPECT_NEAR(mc.x, at.x, 1.5);
        EXPECT_NEAR(mc.y, at.y, 1.5);
    }
    const glm::ivec2 middle = picturePoint(frame.center(), size);
    EXPECT_GT(test::countPixels(shot, middle - 8, middle + 8, yellow), 40) << "the player arrow";
    EXPECT_FALSE(e.logged("GL error"));

    // With their canvas switched off, the joysticks and the map go with it.
    e->world().findPath("Canvas")->getComponent<platform::Canvas>()->setEnabled(false);
    shot = e.screenshot(2, size, "packages_canvas_off");
    ASSERT_EQ(shot.width(), size.x);
    EXPECT_EQ(test::countPixels(shot, knob - reach, knob + reach, light), 0);
    EXPECT_EQ(test::countPixels(shot, middle - 8, middle + 8, yellow), 0);
}
