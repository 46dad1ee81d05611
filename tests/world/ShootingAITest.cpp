// Vehicle gunners: the fire rate by level, the aiming and firing distances, and the silence
// after their vehicle dies, on a fixture with a rider 30 m off.
#include <glm/glm.hpp>

#include "level/HealthManager.h"
#include "menus/LevelSelection.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "world/ShootingAI.h"
#include "world/WorldFields.h"
#include "world/WorldFixture.h"

using game::ShootingAI;
using test::BulletCounter;

namespace {

class ShootingAITest : public test::WorldFixture {
protected:
    // The level is set before the load because the tests read the gunner's rate straight after it,
    // with no frame in between.
    void loadLevel(int level) {
        game::LevelSelection::LevelSelect = level;
        load("gunner");
    }
    bool gunAimsAtRider() {
        const glm::vec3 gun = position("Gunner/Gun");
        const glm::vec3 toRider = glm::normalize(position("Player") - gun);
        // The dot product of unit vectors is the cosine of their angle, so above 0.9999 means the
        // gun points within about 0.8 degrees of the rider.
        return glm::dot(find("Gunner/Gun").node().forward(), toRider) > 0.9999f;
    }
};

TEST_F(ShootingAITest, TheLevelSetsTheRateAndTheGunnerKeepsIt) {
    const double scene = 3;  // Gunner's rate in the scene
    struct Case {
        int level;
        double rate;
    };
    // Both ends of the bands 4 to 5, 6 to 10, 11 to 15 and 16 to 20 are listed, so a boundary off
    // by one level fails. Up to 3 and from 21 on, the scene's rate stands.
    const Case cases[] = {{1, scene},
                          {3, scene},
                          {4, 1.5},
                          {5, 1.5},
                          {6, 1.0},
                          {10, 1.0},
                          {11, 0.5},
                          {15, 0.5},
                          {16, 0.4000000059604645},
                          {20, 0.4000000059604645},
                          {21, scene},
                          {40, scene}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        loadLevel(c.level);
        EXPECT_EQ(get<ShootingAI>("Gunner").attackRate, c.rate);
        find("DefaultGunner").setActive(true);
        // Where the level leaves the rate alone this gunner shows 5, not Gunner's 3: level 1 gives
        // 5 here, while level 4 gives 1.5 for both.
        EXPECT_EQ(get<ShootingAI>("DefaultGunner").attackRate, c.rate == scene ? 5.0 : c.rate);
    }
    EXPECT_NE(0.4000000059604645, 0.4) << "the single-precision 0.4, not the double one";
}

TEST_F(ShootingAITest, OneShotAtOnceThenOneEveryAttackRate) {
    for (int level : {3, 4, 16, 21}) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        loadLevel(level);
        const double rate = get<ShootingAI>("Gunner").attackRate;
        // The count runs over the engine's whole life and the levels share one engine, so only the
        // difference belongs to this pass.
        const int soundsBefore = soundsPlayed("bulletShot");
        BulletCounter bullets(*e);
        // Shots at 0, rate and 2 · rate; the next would come at 3 · rate.
        EXPECT_EQ(bullets.runFor(2.5 * rate), 3);
        EXPECT_EQ(soundsPlayed("bulletShot") - soundsBefore, 3) << "one sound a shot";
    }
}

TEST_F(ShootingAITest, TheGunAimsInsideLookAtDistanceAndFiresInsideShootDistance) {
    // Gunner: shootDistance 40, lookAtDsiatnce 60, measured from the car's pivot.
    struct Case {
        float d;
        bool aims, fires;
    };
    // Both limits are exclusive: at exactly 60 the gun does not aim and at exactly 40 it aims but
    // holds fire, while 0.1 nearer changes the answer.
    for (Case c : {Case{60, false, false}, Case{59.9f, true, false}, Case{40, true, false},
                   Case{39.9f, true, true}}) {
        SCOPED_TRACE(testing::Message() << "d " << c.d);
        loadLevel(1);
        place("Player", {0, 0, c.d});
        // Exact equality matters here, since a rounding error at 60 or 40 could put the rider on
        // the other side of a limit.
        ASSERT_EQ(glm::distance(position("Gunner"), position("Player")), c.d);
        BulletCounter bullets(*e);
        EXPECT_EQ(bullets.run(1), c.fires ? 1 : 0);
        EXPECT_EQ(gunAimsAtRider(), c.aims);
    }
}

TEST_F(ShootingAITest, AGunnerThatIsNotAliveOrWhoseCarDiedStaysSilent) {
    loadLevel(1);
    get<ShootingAI>("Gunner").isAlive = false;
    BulletCounter quiet(*e);
    EXPECT_EQ(quiet.runFor(4), 0);
    EXPECT_FALSE(gunAimsAtRider());

    loadLevel(1);
    BulletCounter bullets(*e);
    EXPECT_EQ(bullets.run(2), 1);
    e->sendMessage(find("Gunner"), "ApplyDamage", 100.0f);
    frames(1);
    EXPECT_TRUE(get<game::HealthManager>("Gunner").characterDead);
    EXPECT_FALSE(get<ShootingAI>("Gunner").isAlive);
    // The counter keeps its total, so 1 is the shot from before the damage; a live gunner would
    // have added three more in these ten seconds.
    EXPECT_EQ(bullets.runFor(10), 1) << "its car is dead: no more shots";
}

TEST_F(ShootingAITest, AShotThatCannotBeFiredFailsOnceALineAndTheCoolDownRunsOn) {
    struct Case {
        const char* what;
        const char* bullet;  // template, or none
        bool muzzle;
        const char* says;
    };
    for (Case c : {Case{"no template", nullptr, true, "no bulletPrefab"},
                   Case{"no muzzle", "EnemyBullet", false, "no bullet spawn point"},
                   Case{"no body", "Fire", true, "template \"Fire\" has no Rigidbody"}}) {
        SCOPED_TRACE(c.what);
        loadLevel(1);
        auto& gunner = get<ShootingAI>("Gunner");
        gunner.bulletPrefab =
            c.bullet ? platform::TemplateRef(e->findTemplate(c.bullet)) : platform::TemplateRef();
        if (!c.muzzle) {
            gunner.bulletSpawn = nullptr;
        }
        const int before = soundsPlayed("bulletShot");
        const std::size_t logFrom = platform::Log::capturedTotal();
        BulletCounter bullets(*e);
        // At level 1 the rate is 3 s, so 7.5 s hold three attempts, at 0, 3 and 6 s. None makes a
        // bullet, yet each plays its sound.
        EXPECT_EQ(bullets.runFor(2.5 * gunner.attackRate), 0);
        EXPECT_EQ(soundsPlayed("bulletShot") - before, 3) << "each attempt on time all the same";
        int lines = 0;
        for (const auto& l : platform::Log::capturedSince(logFrom)) {
            // Comparing find() with 0 ties the prefix to the start of the line, and a line adds 1
            // only when it also gives this case's reason.
            lines += l.text.find("COMBAT: ShootingAI on \"Gunner\" cannot fire: ") == 0 &&
                     l.text.find(c.says) != std::string::npos;
        }
        EXPECT_EQ(lines, 1);
    }
}

}  // namespace
