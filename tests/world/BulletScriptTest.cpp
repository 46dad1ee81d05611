// Bullets of the game's templates flown at targets by a real gun: who takes damage, how many
// impact effects a hit leaves, one damage per bullet, and fast rounds against a thin wall.
#include <algorithm>
#include <string>

#include <glm/glm.hpp>

#include "level/HealthManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "world/BulletScript.h"
#include "world/RobotPlay.h"
#include "world/WorldFields.h"
#include "world/WorldFixture.h"

using game::BulletScript;
using game::HealthManager;
using game::RobotPlay;

namespace {

class BulletScriptTest : public test::WorldFixture {
protected:
    void SetUp() override { load("bullets"); }

    // Fires one round of `bullet` along +Z from the gun standing at `at`.
    void fire(const std::string& bullet, glm::vec3 at, int fireSpeed = 5000) {
        place("Gun", at);
        RobotPlay& gun = get<RobotPlay>("Gun");
        gun.bulletPrefab = platform::TemplateRef(e->findTemplate(bullet));
        gun.FireSpeed = fireSpeed;
        gun.FireAction();
        gun.ShootRate();  // ready for the next round at once
    }
    float health(const std::string& path) { return get<HealthManager>(path).currentHealth; }
    // Frames until every bullet is spent (at most a second).
    void untilSpent() {
        ASSERT_TRUE(e.until([&] { return bulletsInFlight() == 0; }, 1.0));
    }
};

TEST_F(BulletScriptTest, TagsDecideWhoIsHurtAndOthersGetNothing) {
    struct Case {
        const char* bullet;
        const char* target;
        float lane;
        const char* effect;
        float damage;  // to the target's HealthManager
    };
    const Case cases[] = {
        {"EnemyBullet", "Rider", -9, "ImpactSparks", 4},
        {"EnemyBullet", "Gangster", -3, "ImpactSparks", 0},
        {"RobotBullet", "Rider", -9, "HitExplosion", 0},
        {"RobotBullet", "Gangster", -3, "HitExplosion", 12},
        {"RobotBullet", "Taxi", 9, "HitExplosion", 0},  // has health, but is not an enemy
        {"EnemyBullet", "Wall", 3, "ImpactSparks", 0},  // no receiver: no message, no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bullet << " at " << c.target);
        load("bullets");
        const bool hasHealth = find(c.target).getComponent<HealthManager>() != nullptr;
        frames(1);
        fire(c.bullet, {c.lane, 0, 0});
        frames(1);
        ASSERT_EQ(bulletsInFlight(), 1);
        untilSpent();
        if (hasHealth) {
            EXPECT_FLOAT_EQ(health(c.target), 100 - c.damage);
        }
        EXPECT_GE(countRoots(c.effect), 1) << "the impact effect";
        EXPECT_EQ(errors(), std::vector<std::string>{});
    }
}

TEST_F(BulletScriptTest, ARayHitLeavesTwoEffectsAndAContactHitOne) {
    // A round standing still 0.4 m short of the gangster sees it with its ray.
    frames(1);
    fire("EnemyBullet", {-3, 0, 20 - 0.5f - 0.5f - 0.4f}, 0);
    frames(2);
    EXPECT_EQ(bulletsInFlight(), 0);
    EXPECT_EQ(countRoots("ImpactSparks"), 2);
    // A round standing still is run into from behind, where its ray does not look.
    load("bullets");
    frames(1);
    fire("EnemyBullet", {-9, 0, 20 + 2}, 0);
    frames(1);
    ASSERT_EQ(bulletsInFlight(), 1);
    auto& rider = get<platform::Rigidbody>("Rider");
    for (int i = 0; i < 60 && bulletsInFlight() > 0; ++i) {
        rider.movePosition(rider.position() + glm::vec3(0, 0, 0.1f));
        frames(1);
    }
    EXPECT_EQ(bulletsInFlight(), 0);
    EXPECT_EQ(countRoots("ImpactSparks"), 1);
    EXPECT_FLOAT_EQ(health("Rider"), 96) << "from behind it still hurts";
}

TEST_F(BulletScriptTest, ARoundThatTouchesAndSeesItsTargetInOneFrameDamagesOnce) {
    // Launched half inside the rider: its ray sees the rider and it touches it at the next step.
    frames(1);
    const glm::vec3 at{-9, 0, 20 - 0.5f - 0.5f - 0.05f};
    fire("EnemyBullet", at);
    platform::SceneObject* bullet = e->world().findObjectOfType<BulletScript>()
                                        ? &e->world().findObjectOfType<BulletScript>()->object()
                                        : nullptr;
    ASSERT_NE(bullet, nullptr);
    EXPECT_TRUE(
        platform::Physics::raycast(bullet->node().position(), {0, 0, 1}, BulletScript::kRayLength));
    untilSpent();
    frames(5);
    EXPECT_FLOAT_EQ(health("Rider"), 96) << "one bullet, one damage";
}

TEST_F(BulletScriptTest, AHundredMetreASecondRoundNeverPassesAHalfMetreWall) {
    // Each start puts the wall at another point of the 1.67 m a round flies in a frame.
    for (float start : {0.0f, 0.3f, 0.7f, 1.1f, 1.5f, 1.9f}) {
        SCOPED_TRACE(testing::Message() << "start " << start);
        load("bullets");
        frames(1);
        fire("EnemyBullet", {20, 0, start});
        frames(1);
        platform::Ref<platform::SceneObject> bullet(
            &e->world().findObjectOfType<BulletScript>()->object());
        float furthest = -1e9f;
        ASSERT_TRUE(e.until(
            [&] {
                if (bullet) {
                    furthest = std::max(furthest, bullet->node().position().z);
                }
                return !bullet;
            },
            1.0));
        EXPECT_LT(furthest, 29.75f) << "never past the near face";
        bool atFace = false;
        for (platform::SceneObject* root : e->world().roots()) {
            atFace = atFace || (root->name() == "ImpactSparks" &&
                                std::abs(root->node().position().z - 29.75f) < 0.15f);
        }
        EXPECT_TRUE(atFace) << "sparks where it struck";
    }
}

}  // namespace
