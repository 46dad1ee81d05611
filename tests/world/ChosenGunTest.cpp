// The robot carries the gun chosen in the gun selection: its model shows, and its volleys are its
// own (rounds per volley, pace, damage, reach, the rocket's blast). The fixture holds the very
// rack of guns the level scenes carry, firing the game's own round templates at two gangsters.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include "level/HealthManager.h"
#include "platform/core/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiModule.h"
#include "world/BulletScript.h"
#include "world/ChosenGun.h"
#include "world/RobotPlay.h"
#include "world/WorldFixture.h"

using game::ChosenGun;
using game::HealthManager;
using game::RobotPlay;
using test::BulletCounter;

namespace {

class ChosenGunTest : public test::WorldFixture {
protected:
    // Takes gun `index` (TankSelected) and loads the fixture, as a level starts after the gun
    // selection.
    void arm(int index) {
        e->prefs().setInt("TankSelected", index);
        load("guns");
        frames(1);
    }
    RobotPlay& robot() { return get<RobotPlay>("Robot"); }
    // The fire button held for `seconds`; returns the rounds fired.
    int hold(double seconds) {
        BulletCounter rounds(*e);
        const int n = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < n; ++i) {
            robot().FireAction();
            rounds.run(1);
        }
        return rounds.seen();
    }
    // One volley, then long enough for every round to land or run out.
    int volley() {
        BulletCounter rounds(*e);
        robot().FireAction();
        rounds.sample();
        rounds.runFor(2.5);
        return rounds.seen();
    }
    float damageTo(const std::string& path) {
        const auto& h = get<HealthManager>(path);
        return h.maxHealth - h.currentHealth;
    }
    void moveTarget(float z) { place("Target", {0, 0, z}); }
};

struct GunCase {
    int index;
    const char* model;
    const char* round;
    const char* sound;
    int roundsPerVolley;
    // Damage one volley does to a gangster 12 m ahead, and to one 3 m beside him.
    float hit;
    float splash;
};

const GunCase kGuns[] = {
    {0, "Gun1", "PistolRound", "gunPistol", 1, 32, 0},
    {1, "Gun2", "SmgRound", "gunSmg", 1, 10, 0},
    // At 12 m the middle pellet, the inner ring and three of the outer ring land.
    {2, "Gun3", "ShotgunPellet", "gunShotgun", 9, 70, 0},
    {3, "Gun4", "RifleRound", "gunRifle", 1, 80, 0},
    // The rocket's blast reaches the gangster beside the one it strikes.
    {4, "Gun5", "RobotRocket", "gunRocket", 1, 110, 60},
};

TEST_F(ChosenGunTest, EachGunShowsItsModelAndFiresItsOwnVolley) {
    for (const GunCase& g : kGuns) {
        SCOPED_TRACE(g.model);
        arm(g.index);
        EXPECT_EQ(get<ChosenGun>("Robot").armed, g.index);
        for (const GunCase& other : kGuns) {
            EXPECT_EQ(find(std::string("Robot/Guns/") + other.model).activeSelf(),
                      other.index == g.index);
        }
        EXPECT_EQ(robot().bulletPrefab.name(), g.round);
        EXPECT_EQ(volley(), g.roundsPerVolley);
        EXPECT_EQ(soundsPlayed(g.sound), 1);
        EXPECT_FLOAT_EQ(damageTo("Target"), g.hit);
        EXPECT_FLOAT_EQ(damageTo("Beside"), g.splash);
        EXPECT_TRUE(errors().empty()) << errors().front();
    }
}

TEST_F(ChosenGunTest, TheStreamTheSteadyShotAndTheHeavyGunsKeepTheirPace) {
    // Rounds fired with the button held for 2 s: the volleys come at each gun's own pace.
    // (A cool-down ends on the first frame after it: at 60 frames a second the pistol's 0.32 s
    // is 20 frames.)
    const int expected[] = {6, 20, 27, 4, 3};
    for (const GunCase& g : kGuns) {
        SCOPED_TRACE(g.model);
        arm(g.index);
        moveTarget(60);  // out of the way: nothing is hit, only counted
        EXPECT_EQ(hold(2.0), expected[g.index]);
    }
}

TEST_F(ChosenGunTest, TheBoughtGunsOutgunTheFreeOnesButOnlyJust) {
    // The button held for 3 s at a gangster 12 m ahead: every free gun does a fair job, a
    // bought one more than any free one, but not so much more that the free ones are pointless.
    float dealt[5] = {};
    for (const GunCase& g : kGuns) {
        arm(g.index);
        hold(3.0);
        frames(60);
        dealt[g.index] = damageTo("Target");
    }
    const float bestFree = std::max({dealt[0], dealt[1], dealt[2]});
    const float worstFree = std::min({dealt[0], dealt[1], dealt[2]});
    EXPECT_GT(worstFree, 200);
    EXPECT_GT(std::min(dealt[3], dealt[4]), bestFree);
    EXPECT_LT(std::max(dealt[3], dealt[4]), 1.6f * bestFree);
}

TEST_F(ChosenGunTest, TheShotgunIsDeadlyCloseAndSpentAcrossTheStreet) {
    struct Case {
        float z;
        float shotgun;
        float pistol;
    };
    // Point blank every pellet lands; at 12 m fewer do; at 35 m none reaches, while the
    // pistol's round still does.
    const Case cases[] = {{3.5f, 90, 32}, {12, 70, 32}, {35, 0, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        arm(2);
        moveTarget(c.z);
        volley();
        EXPECT_FLOAT_EQ(damageTo("Target"), c.shotgun);
        arm(0);
        moveTarget(c.z);
        volley();
        EXPECT_FLOAT_EQ(damageTo("Target"), c.pistol);
    }
}

TEST_F(ChosenGunTest, ARocketThatHitsNothingBurstsAtTheEndOfItsFlight) {
    arm(4);
    // Nothing in its line; a gangster 2 m beside the point 90 m out where its flight ends.
    moveTarget(-20);
    place("Beside", {2, 0, 90});
    const int explosions = countRoots("Explosion");
    volley();
    EXPECT_FLOAT_EQ(damageTo("Beside"), 60);
    EXPECT_FLOAT_EQ(damageTo("Target"), 0);
    EXPECT_EQ(countRoots("Explosion"), explosions + 1);
}

TEST_F(ChosenGunTest, AGunNotOnTheRobotArmsTheFirstWithOneLine) {
    for (int index : {5, -1, 1000}) {
        SCOPED_TRACE(index);
        const std::size_t warned = test::WorldFixture::logLines(
            "COMBAT: gun " + std::to_string(index + 1) + " is not on \"Robot\"; gun 1 fires");
        arm(index);
        EXPECT_EQ(get<ChosenGun>("Robot").armed, 0);
        EXPECT_TRUE(find("Robot/Guns/Gun1").activeSelf());
        EXPECT_FALSE(find("Robot/Guns/Gun2").activeSelf());
        EXPECT_EQ(robot().bulletPrefab.name(), "PistolRound");
        EXPECT_EQ(volley(), 1);
        EXPECT_FLOAT_EQ(damageTo("Target"), 32);
        EXPECT_EQ(
            static_cast<std::size_t>(test::WorldFixture::logLines(
                "COMBAT: gun " + std::to_string(index + 1) + " is not on \"Robot\"; gun 1 fires")),
            warned + 1);
    }
}

}  // namespace

namespace {

// The real level: the gun taken in the gun selection is the one the robot carries and fires.
TEST_F(ChosenGunTest, InLevelOneTheRobotFiresTheChosenGun) {
    for (const GunCase& g : kGuns) {
        SCOPED_TRACE(g.model);
        e->prefs().setInt("TankSelected", g.index);
        e.load("level1");
        frames(2);
        for (const GunCase& other : kGuns) {
            EXPECT_EQ(find(std::string("Robot/Guns/") + other.model).activeInHierarchy(),
                      other.index == g.index);
        }
        const int sounds = soundsPlayed(g.sound);
        BulletCounter rounds(*e);
        e->sendMessage(find("Robot"), "FireAction");
        EXPECT_EQ(rounds.sample(), g.roundsPerVolley);
        EXPECT_EQ(countRoots(g.round), g.roundsPerVolley);
        EXPECT_EQ(soundsPlayed(g.sound), sounds + 1);
        // The rounds leave the muzzle of the gun on show, along the way the robot faces.
        const glm::vec3 muzzle =
            find(std::string("Robot/Guns/") + g.model + "/Muzzle").node().position();
        const glm::vec3 facing = find("Robot").node().forward();
        for (auto* b : e->world().findObjectsOfType<game::BulletScript>()) {
            if (b->object().name() == g.round) {
                EXPECT_LT(glm::distance(b->node().position(), muzzle), 0.01f);
                EXPECT_GT(glm::dot(b->node().forward(), facing), 0.99f);
            }
        }
    }
}

// Whatever gun it carries (on top of it, well above its pivot), the robot aims its rounds at
// what it sees: a gunman stepping out 14 m ahead of the rider at the start of level 1 is down
// within two seconds of fire.
TEST_F(ChosenGunTest, InLevelOneEveryGunStopsAGunmanAhead) {
    for (const GunCase& g : kGuns) {
        SCOPED_TRACE(g.model);
        e->prefs().setInt("TankSelected", g.index);
        e.load("level1");
        std::string error;
        ASSERT_TRUE(e->module<platform::UiModule>()->press("Canvas/Briefing/Play", error)) << error;
        frames(30);
        const platform::Node& rider = find("Player").node();
        place("Enemies/Gunmen/Gunman1", rider.position() + rider.forward() * 14.0f);
        frames(10);  // the robot turns to him
        hold(2.0);
        EXPECT_TRUE(get<HealthManager>("Enemies/Gunmen/Gunman1").characterDead);
    }
}

}  // namespace
