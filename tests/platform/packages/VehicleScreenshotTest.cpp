// The vehicles drawn for real (SDL's offscreen driver on Mesa's software GL) from the game's
// models: the bike ridden down a walled street and leaning into a turn, seen by a chase camera.
//
// MP_TEST_SCREENSHOT_DIR=/some/folder keeps the pictures for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/render/RenderTestSupport.h"

namespace {

// Rides the bike up to 40 km/h, then with `steer` (a fifth of full lock), keeping the camera 6 m
// behind it and 2.5 m up, looking at its seat. Once it has turned 15 degrees (or ridden 15 m
// straight) the game is paused, so the picture shows the same moment however fast or slowly
// the machine draws.
void ride(test::WindowEngine& e, float steer) {
    auto* bike = e->world().findPath("Bike")->getComponent<platform::MotorbikeController>();
    platform::Node& camera = e->world().findPath("MainCamera")->node();
    auto& hook = e->world().createObject("Rider").addComponent<test::FrameHook>();
    hook.fn = [&e, bike, &camera, steer](int) {
        platform::Node& b = bike->node();
        glm::vec3 f = b.forward();
        f = glm::normalize(glm::vec3(f.x, 0, f.z));
        const bool there = steer == 0 ? b.position().z > 15 : std::abs(f.x) > 0.26f;
        if (there) {
            e->time().setTimeScale(0);
        } else {
            // At least a 60th of a second of riding a frame, however fast frames are drawn.
            const float real = std::max(e->time().unscaledDeltaTime(), 1e-4f);
            e->time().setTimeScale(std::clamp(1 / 60.0f / real, 1.0f, 20.0f));
        }
        bike->forwardThrottle = std::clamp((40 - bike->speedKmh) / 5 + 0.3f, 0.0f, 1.0f);
        bike->steeringAmount = bike->speedKmh > 38 ? steer * 0.4f : 0;
        camera.setPosition(b.position() - f * 6.0f + glm::vec3(0, 2.5f, 0));
        camera.lookAt(b.position() + glm::vec3(0, 0.9f, 0));
    };
}

// The bike's navy bodywork, and its black tyres.
bool bodywork(glm::ivec4 c) {
    return c.z > c.x + 40 && c.z > c.y + 20;
}
bool rubber(glm::ivec4 c) {
    return std::max({c.x, c.y, c.z}) < 30;
}

}  // namespace

TEST(VehicleScreenshot, TheBikeLeansIntoItsTurn) {
    MP_REQUIRE_GL();
    struct Case {
        float steer;
        const char* name;
    };
    for (const Case c : {Case{0, "vehicles_bike_straight"}, Case{1, "vehicles_bike_right"},
                         Case{-1, "vehicles_bike_left"}}) {
        SCOPED_TRACE(c.name);
        test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
        e.loadFile(std::string(MP_TEST_SCENES) + "/packages/street_window.json");
        ride(e, c.steer);
        platform::Bitmap shot = e.screenshot(360, {640, 360}, c.name);
        ASSERT_EQ(shot.width(), 640);
        auto* bike = e->world().findPath("Bike")->getComponent<platform::MotorbikeController>();
        ASSERT_EQ(e->time().timeScale(), 0) << "it got to its moment";
        if (c.steer != 0) {
            EXPECT_GT(bike->leanAngle * c.steer, 15);
        }
        // The bike sits in the middle of the picture; leaning, its bodywork (high up) lies off
        // to the side of its tyres (on the road).
        int body = 0, tyre = 0;
        const glm::vec2 top = test::centroid(shot, {220, 100}, {420, 280}, bodywork, &body);
        const glm::vec2 bottom = test::centroid(shot, {220, 100}, {420, 280}, rubber, &tyre);
        EXPECT_GT(body, 150) << "the bike is drawn";
        EXPECT_GT(tyre, 100);
        EXPECT_LT(top.y, bottom.y) << "upright, wheels down";
        EXPECT_NEAR(top.x, 320, 25) << "the camera follows it";
        if (c.steer == 0) {
            EXPECT_NEAR(top.x - bottom.x, 0, 4);
        } else {
            EXPECT_GT((top.x - bottom.x) * c.steer, 6) << "leaning into the turn";
        }
    }
}
