// The replay window's controls without a window: pause, the four speeds, frame steps, and the
// free camera, which starts where the game's camera is and flies from there.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/window/ReplayControls.h"

using platform::ReplayControls;
using platform::ReplayKey;
using platform::ViewPose;

TEST(ReplayControls, PauseAndSpeedsAsTheKeysSay) {
    ReplayControls c;
    EXPECT_FALSE(c.paused());
    EXPECT_EQ(c.speed(), 1.0);
    EXPECT_EQ(c.status(), "1x");
    struct Step {
        ReplayKey key;
        double speed;
    };
    const Step steps[] = {
        {ReplayKey::Speed1, 0.5}, {ReplayKey::Slower, 0.5}, {ReplayKey::Faster, 1},
        {ReplayKey::Faster, 2},   {ReplayKey::Faster, 4},   {ReplayKey::Faster, 4},
        {ReplayKey::Speed2, 1},   {ReplayKey::Speed3, 2},   {ReplayKey::Speed4, 4},
    };
    for (const Step& s : steps) {
        c.keyDown(s.key);
        EXPECT_EQ(c.speed(), s.speed);
    }
    // A recorded frame of 1/60 s shows for a quarter of that at 4x.
    EXPECT_DOUBLE_EQ(c.realTimeFor(1.0 / 60), 1.0 / 240);

    c.keyDown(ReplayKey::Pause);
    EXPECT_TRUE(c.paused());
    EXPECT_EQ(c.status(), "paused, 4x");
    c.keyDown(ReplayKey::StepFrame);
    EXPECT_TRUE(c.takeStep());
    EXPECT_FALSE(c.takeStep()) << "one step per press";
    c.keyDown(ReplayKey::Pause);
    EXPECT_FALSE(c.paused());
    c.keyDown(ReplayKey::StepFrame);
    EXPECT_FALSE(c.takeStep()) << "steps only while paused";
}

TEST(ReplayControls, TheFreeCameraStartsAtTheGameCameraAndFlies) {
    ReplayControls c;
    // The game's camera at (0, 3, -8), turned 90 degrees to look along +X.
    ViewPose camera{{0, 3, -8}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))};
    EXPECT_FALSE(c.fly(1.0)) << "nothing flies before the free camera is out";
    c.keyDown(ReplayKey::FreeCamera, camera);
    ASSERT_TRUE(c.freeCamera());
    EXPECT_EQ(c.status(), "1x, free camera");
    EXPECT_TRUE(glm::all(glm::epsilonEqual(c.pose().position, camera.position, 1e-5f)));
    glm::vec3 forward = c.pose().rotation * glm::vec3(0, 0, 1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(forward, glm::vec3(1, 0, 0), 1e-5f)));

    c.keyDown(ReplayKey::Forward);
    EXPECT_TRUE(c.fly(0.5));
    EXPECT_NEAR(c.pose().position.x, ReplayControls::kFlySpeed * 0.5f, 1e-4f);
    c.keyDown(ReplayKey::Fast);
    c.keyUp(ReplayKey::Forward);
    c.keyDown(ReplayKey::Up);
    EXPECT_TRUE(c.fly(0.25));
    EXPECT_NEAR(c.pose().position.y, 3 + ReplayControls::kFlySpeed * 4 * 0.25f, 1e-4f);
    c.keyUp(ReplayKey::Up);
    EXPECT_FALSE(c.fly(0.25)) << "no key held, no move";

    // Dragging right by 450 pixels turns the view 90 degrees to the right: now along -Z.
    c.drag({450, 0});
    forward = c.pose().rotation * glm::vec3(0, 0, 1);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(forward, glm::vec3(0, 0, -1), 1e-4f)));
    // Looking down stops short of straight down.
    c.drag({0, 10000});
    forward = c.pose().rotation * glm::vec3(0, 0, 1);
    EXPECT_LT(forward.y, -0.99f);
    EXPECT_GT(glm::length(glm::vec2(forward.x, forward.z)), 0.01f);

    c.keyDown(ReplayKey::FreeCamera);
    EXPECT_FALSE(c.freeCamera());
}
