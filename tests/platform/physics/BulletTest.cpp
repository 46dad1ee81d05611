// Bullets as the game launches them: spawned from a template, given a velocity at once, and
// looking 1.3 m ahead every physics step.
#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"

using test::PhysicsScene;
using test::RayBullet;

namespace {

constexpr float kFireSpeed = 5000;  // the shooters' FireSpeed; times the 0.02 s step: 100 m/s

platform::SceneObject& fire(PhysicsScene& s, glm::vec3 from) {
    auto bullet = s->findTemplate("PhysicsBullet");
    platform::SceneObject& copy = s->instantiate(*bullet, from, glm::quat(1, 0, 0, 0));
    auto* body = copy.getComponent<platform::Rigidbody>();
    body->velocity = copy.node().forward() * kFireSpeed * s->time().fixedDeltaTime();
    return copy;
}

}  // namespace

TEST(Bullets, ASpawnedBodyKeepsTheVelocitySetRightAfterTheSpawn) {
    PhysicsScene s("wall");
    platform::SceneObject& bullet = fire(s, {0, 1, 0});
    auto* body = bullet.getComponent<platform::Rigidbody>();
    EXPECT_FLOAT_EQ(body->velocity.z, 100) << "readable before any step";
    s.steps(1);
    EXPECT_FLOAT_EQ(body->velocity.z, 100);
    EXPECT_NEAR(bullet.node().position().z, 2, 1e-4f) << "one step of 0.02 s at 100 m/s";
    EXPECT_NEAR(bullet.node().position().y, 1, 1e-6f) << "no gravity, no drag";
    s.steps(5);
    EXPECT_NEAR(bullet.node().position().z, 12, 1e-3f) << "2 m every step";
}

TEST(Bullets, AShortRayEachStepStopsAFastBulletAtAThinWall) {
    // Every start puts the wall at another point of the 2 m a bullet flies in a step.
    for (float start : {0.0f, 0.3f, 0.7f, 1.1f, 1.5f, 1.9f}) {
        PhysicsScene s("wall");
        RayBullet::results().clear();
        platform::Ref<platform::SceneObject> bullet(fire(s, {0, 1, start}));
        ASSERT_TRUE(s.e.until([&] { return !bullet; }, 1.0)) << "start " << start;
        ASSERT_EQ(RayBullet::results().size(), 1u) << "start " << start;
        const RayBullet::Result& r = RayBullet::results()[0];
        EXPECT_EQ(r.object, "Wall");
        EXPECT_NEAR(r.point.z, 29.75f, 0.01f) << "the near face, start " << start;
        EXPECT_LT(r.furthestZ, 29.75f) << "never past the wall's face, start " << start;
        EXPECT_LE(r.steps, 16) << "about 28 m at 2 m a step, start " << start;
    }
}
