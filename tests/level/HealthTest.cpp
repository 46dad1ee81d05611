// Health, death and the obstacles' contact damage on the real level scene.
#include "level/LevelFixture.h"
#include "level/PlayerHealth.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "world/ShootingAI.h"

using game::GameSetup;
using game::HealthManager;
using test::LevelFixture;

TEST_F(LevelFixture, DeathAtZeroNotAtHalfAndSmokeBelowThirty) {
    struct Case {
        float health;
        bool smoke, dead;
    };
    // The values pin both limits: exactly 30 gives no smoke and 29.9 does, while half a point of
    // health is still alive and only 0 is dead.
    for (Case c : {Case{30, false, false}, Case{29.9f, true, false}, Case{0.5f, true, false},
                   Case{0, true, true}}) {
        startLevel(2);
        play();
        HealthManager& car = health("GangsterCar1");
        // Written directly instead of sent as damage, so the value is exact when the next frame
        // looks at it.
        car.currentHealth = c.health;
        e->step();
        EXPECT_EQ(active("GangsterCar1/Smoke"), c.smoke) << c.health;
        EXPECT_EQ(car.characterDead, c.dead) << c.health;
    }
}

TEST_F(LevelFixture, AnEnemyDeathCountsOnceAndSilencesItsCar) {
    startLevel(2);
    play();
    // Two hits land before the frame that notices the death and a third comes after it. The kill
    // must still count once, though health goes on falling: 100 - 250 - 40 - 40 = -230.
    damage("GangsterCar2", 250);
    damage("GangsterCar2", 40);
    e->step();
    damage("GangsterCar2", 40);
    e->step();
    EXPECT_EQ(game::GamePlay::targetCount, 1);
    EXPECT_FALSE(active("Canvas/EnemyBars/Enemy2Bar"));
    EXPECT_FALSE(find("GangsterCar2")->getComponent<game::ShootingAI>()->isAlive);
    EXPECT_EQ(find("GangsterCar2")->getComponent<platform::MinimapMarker>(), nullptr);
    EXPECT_FALSE(active("GangsterCar2/ChassisJoint(Clone)"));
    EXPECT_EQ(text("Canvas/Targets/Count"), "2");
    EXPECT_FLOAT_EQ(health("GangsterCar2").currentHealth, -230) << "a dead car still counts hits";
}

TEST_F(LevelFixture, TwoHitsInOneFrameStartOneGameOver) {
    startLevel(1);
    // The counter starts from zero so that this one death makes it 1, the number quoted in the
    // console line checked at the end.
    setPref("Level1Check", 0);
    play();
    health("Player").currentHealth = 10;
    // The first hit takes 10 to -15 and the second to -40, both before a frame runs. Two hits
    // below zero must give one failed event, not two.
    damage("Player", 25);
    damage("Player", 25);
    e->step();
    e->step();
    EXPECT_FLOAT_EQ(health("Player").currentHealth, -40);
    EXPECT_TRUE(HealthManager::playerDead);
    EXPECT_EQ(pref("Level1Check"), 1);
    EXPECT_EQ(eventCount("GamePlay_Level_1_Failed"), 1);
    EXPECT_FALSE(active("Canvas/PauseButton"));
    // 1.9 seconds and then 0.2 more bracket the two-second wait between the rider's death and the
    // game over panel.
    e->runFor(1.9);
    EXPECT_FALSE(active("Canvas/GameOver"));
    e->runFor(0.2);
    EXPECT_TRUE(active("Canvas/GameOver"));
    EXPECT_NE(std::find(platform::Log::consoleCaptured().begin(),
                        platform::Log::consoleCaptured().end(), "Level 1 is played 1 times"),
              platform::Log::consoleCaptured().end());
}

TEST_F(LevelFixture, ADeathOnAnotherLevelLeavesTheLevelOneCounter) {
    startLevel(2);
    // Starts at 3 instead of 0, so both an added try and a reset would show.
    setPref("Level1Check", 3);
    play();
    damage("Player", 100);
    e->runFor(3);
    EXPECT_TRUE(active("Canvas/GameOver"));
    EXPECT_EQ(pref("Level1Check"), 3);
}

TEST_F(LevelFixture, BarFillIsHealthOverAHundredWhateverTheMaximum) {
    startLevel(2, 1, false);
    // Has to be set before the first frame, since that is when currentHealth is filled from
    // maxHealth.
    health("Player").maxHealth = 150;
    e->step();
    EXPECT_FLOAT_EQ(health("Player").currentHealth, 150);
    // The bar divides by a fixed 100 and is not clamped: 150 / 100 = 1.5. Raising the maximum
    // therefore does not rescale it.
    EXPECT_FLOAT_EQ(find("Canvas/PlayerHealth/Fill")->getComponent<platform::Image>()->fillAmount,
                    1.5f);
    // Exactly the full 150, which brings health to 0; the 2.1 seconds then carry the test past the
    // wait for the panel.
    damage("Player", 150);
    e->runFor(2.1);
    // With a video of no length, the reward arrives within the few frames run by the press and the
    // step after it.
    platform::AdService::rewardedSeconds = 0;
    press("Canvas/GameOver/Revive");
    e->step();
    EXPECT_FLOAT_EQ(health("Player").currentHealth, 100) << "a revive gives 100, not the maximum";
}

TEST_F(LevelFixture, FourObstacleHitsKillAFullHealthRider) {
    startLevel(2);
    play();
    // The obstacle and the rider's body as the world will give them. The rider runs into the
    // barrier with a part of its vehicle (a child's collider); the hit counts because the
    // rider's root owns the body.
    find("Barrier")->addComponent<platform::BoxCollider>();
    // The body goes on the rider's root while the collider goes on its child, so the barrier has
    // to find the rider through the body and not through the object that was touched.
    auto& body = find("Player")->addComponent<platform::Rigidbody>();
    body.useGravity = false;
    find("Player/Main")->addComponent<platform::BoxCollider>().size = {0.8f, 0.8f, 1.6f};
    auto* barrier = find("Barrier")->getComponent<game::PlayerHealth>();
    platform::Collision hitByCar;
    hitByCar.other = find("GangsterCar1");
    // The handler is called directly with a car as the other side, which tests who gets hurt
    // without having to arrange a real contact.
    barrier->onCollisionEnter(hitByCar);
    EXPECT_FLOAT_EQ(health("Player").currentHealth, 100) << "only the rider is hurt";
    for (int i = 0; i < 4; ++i) {
        // Each round puts the rider back short of the barrier and gives it its speed again,
        // because the last contact has changed both. At 10 units a second, the one second allowed
        // below covers about 10 units.
        body.setPosition({3.2f, 0.55f, 27});
        body.velocity = {0, 0, 10};
        const float before = health("Player").currentHealth;
        ASSERT_TRUE(e.until([&] { return health("Player").currentHealth < before; }, 1.0))
            << "hit " << i + 1 << " never landed";
        // Health goes 100, 75, 50, 25, 0, so the fourth hit is the deadly one.
        EXPECT_FLOAT_EQ(health("Player").currentHealth, before - 25) << "one hit, one loss";
    }
    EXPECT_FLOAT_EQ(health("Player").currentHealth, 0);
    // The hits only lower the number; this extra frame lets the health code see the zero and mark
    // the rider dead.
    e->step();
    EXPECT_TRUE(HealthManager::playerDead);
    auto console = platform::Log::consoleCaptured();
    EXPECT_NE(std::find(console.begin(), console.end(), "The current health is 0"), console.end());
}

TEST_F(LevelFixture, AnEnemyMissingItsGunnerOrMarkerStillCountsWhenItDies) {
    startLevel(2);
    play();
    platform::SceneObject* car = find("GangsterCar3");
    // Both parts are taken away and a frame is run before the damage, so the death has to cope
    // without them: it logs what is absent and still adds the kill.
    e->world().destroy(*car->getComponent<game::ShootingAI>());
    e->world().destroy(*car->getComponent<platform::MinimapMarker>());
    e->step();
    damage("GangsterCar3", 100);
    e->step();
    EXPECT_EQ(game::GamePlay::targetCount, 1) << "the level stays winnable";
    EXPECT_TRUE(e.logged("enemy \"GangsterCar3\" has no ShootingAI"));
    EXPECT_TRUE(e.logged("enemy \"GangsterCar3\" has no minimap marker"));
}

TEST_F(LevelFixture, AWreckIsPushedForwardOneMetreASecond) {
    startLevel(2);
    play();
    // A wreck with bodies (the level's own wrecks have none yet), one of them on a child.
    auto root = std::make_unique<platform::SceneObject>("TestWreck");
    // Gravity is off on both bodies, so the push is what moves them and the speeds can be checked
    // closely.
    root->addComponent<platform::Rigidbody>().useGravity = false;
    root->addComponent<platform::BoxCollider>();
    auto& part = root->addChild(std::make_unique<platform::SceneObject>("Wheel"));
    part.node().setLocalPosition({0, 0, 3});
    part.addComponent<platform::Rigidbody>().useGravity = false;
    part.addComponent<platform::BoxCollider>();
    part.setActive(false);
    // The template must be in place before the car dies, because the wreck is made from it then.
    // It takes ownership of the root and the wheel under it, so neither local name may be used to
    // build further.
    health("GangsterCar1").wreckedPrefab =
        platform::TemplateRef(std::make_shared<platform::Template>("TestWreck", std::move(root)));
    platform::SceneObject* car = find("GangsterCar1");
    // A quarter turn about the upright axis swings forward from +z to +x. The expected speed is
    // therefore 1 on x and 0 on z; a push along the world's z would fail.
    car->node().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    damage("GangsterCar1", 100);
    e->step();
    platform::SceneObject* wreck = health("GangsterCar1").wreckedBikeInstance.get();
    ASSERT_NE(wreck, nullptr);
    for (auto* body : wreck->getComponentsInChildren<platform::Rigidbody>(true)) {
        EXPECT_NEAR(body->velocity.x, 1, 1e-5f) << body->object().name() << ": along the car";
        EXPECT_NEAR(body->velocity.z, 0, 1e-5f);
    }
    const float x = wreck->node().position().x;
    // One second at one unit a second should move the wreck by 1, which shows that the speed lasts
    // and is not just set once and lost.
    e->runFor(1);
    EXPECT_NEAR(wreck->node().position().x, x + 1, 0.05f);
}
