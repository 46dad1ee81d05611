// The left joystick of the rider's control set driving the rider's movement animation
// (controls.json): other joysticks and everything after the rider's death are ignored.
#include <gtest/gtest.h>

#include "ControlsRig.h"
#include "level/HealthManager.h"
#include "platform/anim/ParameterAnimation.h"
#include "platform/packages/GestureJoystick.h"
#include "platform/ui/RectPlacement.h"
#include "world/JoystickEvent.h"

using platform::GestureJoystick;

namespace {

constexpr const char* kStick = "Canvas/RiderControls/LeftJoyStick";

class Walk : public ::testing::Test {
protected:
    void TearDown() override { game::HealthManager::playerDead = false; }

    glm::vec2 pose() {
        auto& anim = r.component<platform::ParameterAnimation>("Player/Model/Rider");
        return {anim.getFloat("horizontal"), anim.getFloat("vertical")};
    }
    // Holds a joystick at `at` for `seconds`, then lets go (its move-ended event follows).
    void hold(GestureJoystick& stick, glm::vec2 at, double seconds) {
        stick.hold(at);
        r.run(seconds);
        stick.releaseHold();
        r.frames(2);
    }

    test::ControlsRig r;
};

}  // namespace

TEST_F(Walk, TheLeftStickMovesTheRidersAnimationDamped) {
    auto& left = r.component<GestureJoystick>(kStick);
    left.hold({0.6f, -0.4f});
    r.frames(2);
    const glm::vec2 first = pose();
    EXPECT_GT(first.x, 0);
    EXPECT_LT(first.x, 0.6f) << "damped, not at once";
    r.run(1);
    EXPECT_NEAR(pose().x, 0.6f, 0.01f);
    EXPECT_NEAR(pose().y, -0.4f, 0.01f);
    // Let go: the move-ended event (0, 0) takes one damped step back.
    left.releaseHold();
    r.frames(3);
    EXPECT_LT(pose().x, 0.6f);
    EXPECT_GT(pose().x, 0);
}

TEST_F(Walk, OtherSticksAndEveryEventAfterTheRidersDeathLeaveTheAnimationAlone) {
    auto& left = r.component<GestureJoystick>(kStick);
    hold(left, {0.5f, 0.5f}, 1);
    const glm::vec2 before = pose();

    platform::SceneObject& other = r.e->world().createObject("RightStick");
    other.node().setParent(&r.object("Canvas").node());
    other.addComponent<platform::RectPlacement>();
    auto& right = other.addComponent<GestureJoystick>();
    right.joystickName = "RightJoyStick";
    hold(right, {-1, -1}, 1);
    EXPECT_EQ(pose(), before) << "another joystick";

    game::HealthManager::playerDead = true;
    hold(left, {-1, 1}, 1);
    EXPECT_EQ(pose(), before) << "after the rider's death";
    game::HealthManager::playerDead = false;

    // Switched off, it hears nothing; switched on again, it listens again.
    r.component<game::JoystickEvent>(kStick).setEnabled(false);
    hold(left, {-1, 1}, 1);
    EXPECT_EQ(pose(), before);
    r.component<game::JoystickEvent>(kStick).setEnabled(true);
    left.hold({-1, 0});
    r.run(1);
    EXPECT_NEAR(pose().x, -1, 0.01f);
}
