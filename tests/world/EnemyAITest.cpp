// Gunmen on foot and vehicle gunners against a rider, through the headless engine with real
// navigation, physics, animation and the game's bullet template.
#include <cmath>

#include <glm/glm.hpp>

#include "level/HealthManager.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/nav/NavMeshAgent.h"
#include "world/EnemyAI.h"
#include "world/NavMeshMovement.h"
#include "world/ShootingAI.h"
#include "world/WorldFields.h"
#include "world/WorldFixture.h"

using game::EnemyAI;
using game::HealthManager;
using game::NavMeshMovement;
using test::BulletCounter;
using test::field;

namespace {

float yawDegrees(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

class EnemyAITest : public test::WorldFixture {
protected:
    // The gunman, settled where he stands, and the rider `d` metres from him along `direction`.
    glm::vec3 standOff(float d, glm::vec3 direction = {0, 0, 1}) {
        load("gunman");
        frames(3);
        const glm::vec3 g = position("Gunman");
        const glm::vec3 rider = g + direction * d;
        place("Player", rider);
        EXPECT_EQ(glm::distance(g, position("Player")), d) << "the case needs the exact distance";
        return g;
    }
    bool walking() {
        return get<NavMeshMovement>("Gunman").enabled() &&
               get<platform::NavMeshAgent>("Gunman").enabled();
    }
    platform::ClipAnimation& anim() { return get<platform::ClipAnimation>("Gunman"); }
};

TEST_F(EnemyAITest, RangesDecidePatrolWatchAndAttackWithTheBoundariesInside) {
    struct Case {
        float d;
        bool riderDead;
        bool walks, shoots;
    };
    const Case cases[] = {
        {20.01f, false, true, false},  // patrolling
        {20, false, false, false},     // exactly lookAtRange: watching
        {7.01f, false, false, false},  // watching: never closes in, never shoots
        {7, false, false, true},       // exactly attackRange: attacking
        {0.5f, false, false, true},   {7, true, false, false},  // a dead rider is only watched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << (c.riderDead ? ", rider dead" : ""));
        const glm::vec3 g = standOff(c.d);
        HealthManager::playerDead = c.riderDead;
        BulletCounter bullets(*e);
        EXPECT_EQ(bullets.run(1), c.shoots ? 1 : 0);
        EXPECT_EQ(walking(), c.walks);
        const int firstFrame = bullets.seen();
        bullets.run(30);  // the cross-fades are over
        if (!c.walks) {
            EXPECT_EQ(position("Gunman"), g) << "a watching gunman stands still";
        }
        if (!c.shoots) {
            EXPECT_EQ(bullets.seen(), firstFrame) << "and never shoots";
        }
        EXPECT_EQ(anim().isPlaying("walk"), c.walks);
        EXPECT_EQ(anim().isPlaying("idle"), !c.walks && !c.shoots);
        EXPECT_EQ(anim().isPlaying("shoot"), c.shoots);
    }
}

TEST_F(EnemyAITest, AWatcherTurnsOnceAFrameAndAnAttackerTwice) {
    // Facing +Z with the rider to the side: one frame turns 6 · Δt = 0.1 of the way.
    struct Case {
        float d;
        float yaw;
    };
    for (Case c : {Case{12, 9.0f}, Case{5, 9.0f + 0.1f * 81.0f}}) {
        standOff(c.d, {1, 0, 0});
        ASSERT_NEAR(yawDegrees(find("Gunman").node().rotation()), 0, 1e-3f);
        frames(1);
        EXPECT_NEAR(yawDegrees(find("Gunman").node().rotation()), c.yaw, 0.01f) << "d " << c.d;
    }
}

TEST_F(EnemyAITest, ShootsOncePerShootClipAndLeavingRangeKeepsTheCooldown) {
    standOff(5);
    EnemyAI& ai = get<EnemyAI>("Gunman");
    EXPECT_DOUBLE_EQ(field<double>(ai, "attackRate"), anim().clipLength("shoot"));
    EXPECT_NEAR(field<double>(ai, "attackRate"), 0.8, 1e-6);
    BulletCounter bullets(*e);
    EXPECT_EQ(bullets.runFor(2.0), 3) << "at once, then every 0.8 s";
    const double next = field<double>(ai, "nextAttack");
    // Out of range and back before the cool-down is over: no shot until it is.
    const glm::vec3 rider = position("Player");
    place("Player", rider + glm::vec3(0, 0, 10));
    bullets.runFor(0.2);
    place("Player", rider);
    EXPECT_EQ(field<double>(ai, "nextAttack"), next);
    const double wait = next - e->time().timeAsDouble();
    ASSERT_GT(wait, 0.05);
    EXPECT_EQ(bullets.runFor(wait - 0.04), 3);
    EXPECT_EQ(bullets.runFor(0.08), 4);
    frames(10);  // the last bullets land
    EXPECT_FLOAT_EQ(get<HealthManager>("Player").currentHealth, 100 - 4 * 4)
        << "every bullet of EnemyBullet hits the rider once";
}

TEST_F(EnemyAITest, TheRidersDeathStopsGunmenAndGunnersInTheSameFrame) {
    standOff(5, {1, 0, 0});
    find("Truck").setActive(true);
    frames(30);
    EnemyAI& ai = get<EnemyAI>("Gunman");
    auto& gunner = get<game::ShootingAI>("Truck");
    // Both would fire in the next frame.
    field<double>(ai, "nextAttack") = 0;
    field<double>(gunner, "nextAttack") = 0;
    HealthManager::playerDead = true;
    place("Player", position("Player") + glm::vec3(0, 0, 1));
    const glm::quat gunmanBefore = find("Gunman").node().rotation();
    const glm::quat gunBefore = find("Truck/Gun").node().rotation();
    BulletCounter bullets(*e);
    EXPECT_EQ(bullets.run(1), 0);
    EXPECT_NE(find("Gunman").node().rotation(), gunmanBefore) << "the gunman keeps facing";
    EXPECT_EQ(find("Truck/Gun").node().rotation(), gunBefore) << "the gunner stops aiming";
}

TEST_F(EnemyAITest, APausedGameHoldsGunmenAndGunnersWhereTheyAre) {
    standOff(5, {1, 0, 0});
    find("Truck").setActive(true);
    frames(2);
    e->time().setTimeScale(0);
    frames(1);  // the scale takes effect from the next frame
    const glm::quat facing = find("Gunman").node().rotation();
    BulletCounter bullets(*e);
    EXPECT_EQ(bullets.runFor(3), 0);
    EXPECT_EQ(find("Gunman").node().rotation(), facing);
    e->time().setTimeScale(1);
    EXPECT_GT(bullets.runFor(1.7), 0) << "the cool-downs go on where they were";
}

TEST_F(EnemyAITest, APatrolStoppedByTheRiderGoesOnToTheWayPointItWasHeadingFor) {
    load("patrol");
    auto& walker = get<NavMeshMovement>("Gunman");
    ASSERT_TRUE(e.until([&] { return field<int>(walker, "pointCount") == 1; }, 5));
    EXPECT_EQ(field<float>(walker, "distance") < 1.5f, true);
    seconds(1.5);
    ASSERT_EQ(field<int>(walker, "pointCount"), 1) << "on the way to P1";
    // The rider rides up: the gunman stops and watches.
    place("Player", position("Gunman") + glm::vec3(12, 0, 0));
    frames(2);
    const glm::vec3 stopped = position("Gunman");
    seconds(2);
    EXPECT_LT(glm::distance(position("Gunman"), stopped), 0.05f);
    EXPECT_FALSE(walker.enabled());
    // The rider rides off: the walk goes on to P1, then P2, and the gunman is gone.
    place("Player", {40, 0, -35});
    frames(3);
    EXPECT_TRUE(walker.enabled());
    EXPECT_EQ(field<int>(walker, "pointCount"), 1);
    const glm::vec3 p1 = position("Paths/Patrol/P1");
    const float before = glm::distance(position("Gunman"), p1);
    seconds(1);
    EXPECT_LT(glm::distance(position("Gunman"), p1), before - 2) << "heading for P1, not P0";
    ASSERT_TRUE(e.until([&] { return !find("Gunman").activeSelf(); }, 20));
    EXPECT_TRUE(NavMeshMovement::isReached);
    EXPECT_EQ(field<int>(walker, "pointCount"), 0);
}

}  // namespace
