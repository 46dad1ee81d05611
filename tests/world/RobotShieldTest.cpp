// The robot hovering beside the rider is no shield: the gunmen's rounds fly through it (ray and
// body alike) and hit the rider behind it. Its touch still wrecks enemy cars (RobotPlayTest, on
// the same layer).
#include "level/HealthManager.h"
#include "world/WorldFixture.h"

namespace {

class RobotShieldTest : public test::WorldFixture {};

TEST_F(RobotShieldTest, AGunmansRoundsPassTheRobotAndHitTheRiderBehindIt) {
    load("shield");
    frames(3);
    // Between the two, at the height the rounds fly.
    const glm::vec3 robot = position("Robot");
    ASSERT_NEAR(robot.z, 1.5f, 0.05f);
    ASSERT_NEAR(robot.x, 0.0f, 0.05f);
    seconds(6);
    const auto& health = get<game::HealthManager>("Player");
    EXPECT_LT(health.currentHealth, health.maxHealth) << "the rider took the gunman's hits";
    EXPECT_NEAR(position("Robot").z, 1.5f, 0.1f) << "the rounds did not push the robot either";
}

}  // namespace
