// The player's robot: volleys from every muzzle with a cool-down, and enemy cars wrecked by its
// touch, burning, exploding and removed on their timeline, through real bodies and capsules.
#include <algorithm>
#include <vector>

#include <glm/glm.hpp>

#include "level/GamePlay.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Rigidbody.h"
#include "world/BulletScript.h"
#include "world/CarDestruction.h"
#include "world/NavMeshMovement.h"
#include "world/RobotPlay.h"
#include "world/WorldFields.h"
#include "world/WorldFixture.h"

using game::CarDestruction;
using game::RobotPlay;
using test::BulletCounter;

namespace {

class RobotPlayTest : public test::WorldFixture {
protected:
    void SetUp() override {
        load("robot");
        frames(2);
    }
    void fire() { e->sendMessage(find("Robot"), "FireAction"); }
    bool shooting() { return test::field<bool>(get<RobotPlay>("Robot"), "isShooting"); }
    // Slides the robot sideways into Escort until the car is wrecked; false if it never is.
    bool rideInto(const std::string& car) {
        auto& capsule = get<platform::CharacterController>("Robot");
        for (int i = 0; i < 120; ++i) {
            capsule.move({0.1f, 0, 0});
            if (get<CarDestruction>(car).isDestroyed) {
                return true;
            }
            frames(1);
        }
        return false;
    }
    bool hasChild(const std::string& path, const std::string& child) {
        return find(path).find(child) != nullptr;
    }
};

TEST_F(RobotPlayTest, AVolleyIsOneBulletPerMuzzleAndOneSound) {
    BulletCounter bullets(*e);
    fire();
    EXPECT_EQ(bullets.sample(), 3);
    EXPECT_EQ(soundsPlayed("robotShot"), 1);
    std::vector<float> xs;
    for (auto* b : e->world().findObjectsOfType<game::BulletScript>()) {
        xs.push_back(b->node().position().x);
    }
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], -0.37f, 1e-4f);
    EXPECT_NEAR(xs[1], 0.0f, 1e-4f);
    EXPECT_NEAR(xs[2], 0.37f, 1e-4f);
    frames(1);
    for (auto* b : e->world().findObjectsOfType<game::BulletScript>()) {
        EXPECT_NEAR(b->getComponent<platform::Rigidbody>()->velocity.z, 100, 1e-3f);
    }
}

TEST_F(RobotPlayTest, FireDuringTheCoolDownIsIgnoredNotQueued) {
    BulletCounter bullets(*e);
    fire();
    bullets.runFor(0.25);
    fire();
    EXPECT_EQ(bullets.sample(), 3);
    bullets.runFor(0.3);  // past shootRate: ready, but nothing was kept for later
    EXPECT_FALSE(shooting());
    EXPECT_EQ(bullets.run(5), 3);
    fire();
    EXPECT_EQ(bullets.sample(), 6);
    EXPECT_EQ(soundsPlayed("robotShot"), 2);
}

TEST_F(RobotPlayTest, ARobotThatIsNotOutNeitherFiresNorCoolsDown) {
    BulletCounter bullets(*e);
    find("Robot").setActive(false);
    fire();
    EXPECT_EQ(bullets.run(1), 0);
    EXPECT_FALSE(shooting());
    find("Robot").setActive(true);
    fire();
    EXPECT_EQ(bullets.sample(), 3) << "ready at once when it comes back";
    // Put away during a cool-down, it comes back ready rather than stuck.
    find("Robot").setActive(false);
    find("Robot").setActive(true);
    fire();
    EXPECT_EQ(bullets.sample(), 6);
}

TEST_F(RobotPlayTest, ATouchedCarBurnsExplodesAtThreeSecondsAndGoesAtEight) {
    ASSERT_TRUE(rideInto("Escort"));
    const double hit = e->time().timeAsDouble();
    EXPECT_TRUE(hasChild("Escort", "Fire")) << "burning from the hit";
    EXPECT_FALSE(hasChild("Escort", "Explosion"));
    frames(2);
    auto& body = get<platform::Rigidbody>("Escort");
    // 1000 N for one 0.02 s step on 100 kg, along the robot's heading (+Z).
    EXPECT_NEAR(body.velocity.z, 0.2f, 1e-3f);
    const glm::vec3 pushed = body.velocity;
    // Riding on into the burning car: no second push, no second fire, timers not restarted.
    auto& capsule = get<platform::CharacterController>("Robot");
    for (int i = 0; i < 30; ++i) {
        capsule.move({0.1f, 0, 0.0034f});
        frames(1);
    }
    EXPECT_NEAR(glm::distance(body.velocity, pushed), 0, 1e-3f);
    int fires = 0;
    for (const auto& c : find("Escort").children()) {
        fires += c->name() == "Fire" ? 1 : 0;
    }
    EXPECT_EQ(fires, 1);
    auto until = [&](double t) { seconds(hit + t - e->time().timeAsDouble()); };
    until(2.95);
    EXPECT_FALSE(hasChild("Escort", "Explosion"));
    until(3.05);
    EXPECT_TRUE(hasChild("Escort", "Explosion"));
    until(7.95);
    EXPECT_TRUE(exists("Escort"));
    until(8.05);
    EXPECT_FALSE(exists("Escort")) << "removed with its effects";
    EXPECT_EQ(game::GamePlay::targetCount, 0) << "a wreck is not a counted target";
}

TEST_F(RobotPlayTest, AWreckedCarOnARouteStopsWalking) {
    seconds(1);
    platform::Ref<platform::SceneObject> robot(&find("Robot"));
    e->sendMessage(find("Patroller"), "Destroy", robot);
    EXPECT_TRUE(get<CarDestruction>("Patroller").isDestroyed);
    EXPECT_FALSE(get<platform::NavMeshAgent>("Patroller").enabled());
    EXPECT_FALSE(get<game::NavMeshMovement>("Patroller").enabled());
    const glm::vec3 at = position("Patroller");
    seconds(2);
    EXPECT_LT(glm::distance(position("Patroller"), at), 0.01f);
}

}  // namespace
