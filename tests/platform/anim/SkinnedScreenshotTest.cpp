// The skinned arm drawn for real (SDL's offscreen driver on Mesa's software GL): the forearm,
// and the gun on the hand, show where the joints put them in two poses, shadows included.
//
// MP_TEST_SCREENSHOT_DIR=/some/folder keeps the pictures for a look.
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTestSupport.h"

using platform::Bitmap;

namespace {

const glm::ivec2 kSize{960, 540};

glm::vec2 toPicture(glm::vec3 world) {
    glm::vec3 s = platform::Camera::main()->worldToScreenPoint(world, kSize);
    return {s.x, static_cast<float>(kSize.y) - s.y};
}

bool blue(glm::ivec4 c) {
    return c.z > 100 && c.x < 60 && c.y < 90;
}
bool red(glm::ivec4 c) {
    return c.x > 100 && c.y < 50 && c.z < 50;
}
bool yellow(glm::ivec4 c) {
    return c.x > 110 && c.y > 90 && c.z < 50;
}
bool grey(glm::ivec4 c) {
    return std::abs(c.x - c.y) < 12 && std::abs(c.y - c.z) < 12 && c.x > 60 && c.x < 180;
}

// The centre of the pixels of one colour, and how many there are.
glm::vec2 centre(const Bitmap& shot, bool (*test)(glm::ivec4), int& count) {
    return test::centroid(shot, {0, 0}, kSize, test, &count);
}

int brightness(const Bitmap& shot, glm::vec2 at) {
    glm::ivec4 c = test::pixel(shot, static_cast<int>(at.x), static_cast<int>(at.y));
    return c.x + c.y + c.z;
}

}  // namespace

TEST(SkinnedScreenshot, TheArmIsDrawnInTheJointsPoseWithItsShadow) {
    MP_REQUIRE_GL();
    test::WindowEngine e(test::kAnimContent);
    e.loadFile(test::kAnimContent / "skinned_view.json");
    auto* anim = e->world().findPath("Gunman")->getComponent<platform::ClipAnimation>();
    ASSERT_NE(anim, nullptr);
    e->time().setTimeScale(0);  // nothing moves while the pictures are taken
    e->step();

    // At rest the arm stands straight up: red upper arm, blue forearm above it, the gun on top.
    Bitmap rest = e.screenshot(3, kSize, "skinned_rest");
    ASSERT_FALSE(rest.empty());
    int n = 0;
    glm::vec2 restForearm = centre(rest, blue, n);
    EXPECT_GT(n, 1000);
    EXPECT_LT(glm::distance(restForearm, toPicture({0, 1.75f, 0})), 6);
    glm::vec2 upper = centre(rest, red, n);
    EXPECT_LT(glm::distance(upper, toPicture({0, 0.75f, 0})), 6);
    glm::vec2 gun = centre(rest, yellow, n);
    EXPECT_GT(n, 50);
    EXPECT_LT(glm::distance(gun, toPicture({0, 2.25f, 0.15f})), 6);
    // The standing arm's shadow falls straight behind it, not on the ground off to the right.
    glm::vec2 ground = toPicture({-0.9f, 0, 0.5f});
    const int litGround = brightness(rest, ground);

    // Shooting, the forearm swings forward (to the right) and the gun rides on the hand.
    e->time().setTimeScale(1);
    anim->play("shoot");
    e->step();
    e->step(0.25 - e->options().frameStep);
    e->time().setTimeScale(0);
    e->step();
    Bitmap shot = e.screenshot(3, kSize, "skinned_shoot");
    ASSERT_FALSE(shot.empty());
    glm::vec3 forearm = e->world().findPath("Gunman/Armature/UpperArm/Forearm")->node().position();
    EXPECT_NEAR(glm::distance(forearm, glm::vec3(0, 1.25f, 0)), 0, 1e-3f);
    glm::vec2 swung = centre(shot, blue, n);
    EXPECT_GT(n, 1000);
    EXPECT_LT(glm::distance(swung, toPicture({0, 1.25f, 0.45f})), 8);
    EXPECT_GT(swung.x - restForearm.x, 40) << "the forearm moved to the right";
    EXPECT_LT(glm::distance(centre(shot, red, n), upper), 3) << "the upper arm stayed";
    EXPECT_LT(glm::distance(centre(shot, yellow, n), toPicture({0, 1.1f, 0.9f})), 6);
    // Now the forearm's shadow lies there.
    EXPECT_LT(brightness(shot, ground), litGround * 3 / 4) << "the skinned shadow";

    // The 70-joint chain is drawn whole, unskinned, with one line about it.
    glm::vec2 chain = toPicture({0, 1.75f, -3});
    EXPECT_TRUE(grey(test::pixel(shot, static_cast<int>(chain.x), static_cast<int>(chain.y))));
    EXPECT_EQ(e.countLogged("has 70 joints, more than the 64"), 1);
    EXPECT_FALSE(e.logged("GL error"));
    EXPECT_GE(e->module<platform::RenderModule>()->lastStats().shadowCasters, 4);
}
