// Contact damage between the rider and enemy cars, and the HitCheck volume that switches it off
// while the rider is the one ramming, with real bodies, contacts and triggers.
#include <filesystem>
#include <fstream>

#include <glm/glm.hpp>

#include "level/HealthManager.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "world/DamageHandler.h"
#include "world/HitCheck.h"
#include "world/WorldFields.h"
#include "world/WorldFixture.h"

using game::HealthManager;
using game::HitCheck;

namespace {

class DamageHandlerTest : public test::WorldFixture {
protected:
    void SetUp() override {
        load("ramming");
        frames(2);
    }
    // The gangster car drives into the rider's flank at 5 m/s, and both are put back after.
    void ram() {
        auto& rider = get<platform::Rigidbody>("Player");
        auto& car = get<platform::Rigidbody>("Rammer");
        car.setPosition({4, 0, -1.5f});
        car.velocity = {-5, 0, 0};
        frames(45);
        car.setPosition({30, 0, -1.5f});
        car.velocity = {0, 0, 0};
        rider.setPosition({0, 0, 0});
        rider.velocity = {0, 0, 0};
        frames(3);
    }
    void park(const std::string& car, bool inFront) {
        const float x = car == "Parked" ? -0.6f : 0.6f;
        get<platform::Rigidbody>(car).setPosition({x, 0, inFront ? 2.0f : 12.0f});
        frames(2);
    }
    float riderHealth() { return get<HealthManager>("Player").currentHealth; }
};

TEST_F(DamageHandlerTest, ARamHurtsTheRiderUnlessTheRiderIsRammingAnEnemyCar) {
    EXPECT_EQ(logLines("Hitting Enemy : False"), 2) << "one line a frame";
    ram();
    EXPECT_FLOAT_EQ(riderHealth(), 90);

    park("Parked", true);
    EXPECT_TRUE(HitCheck::hittingEnemy);
    EXPECT_GE(logLines("Hitting Enemy : True"), 1);
    ram();
    EXPECT_FLOAT_EQ(riderHealth(), 90) << "the rider is ramming: no contact damage";
    EXPECT_FLOAT_EQ(get<HealthManager>("Rammer").currentHealth, 100)
        << "the rider's own handler is never armed";

    park("Parked", false);
    EXPECT_FALSE(HitCheck::hittingEnemy);
    ram();
    EXPECT_FLOAT_EQ(riderHealth(), 80) << "the volume is clear again";
}

TEST_F(DamageHandlerTest, TheFlagFollowsStaysAndLeavesOfEnemyCars) {
    park("Parked", true);
    park("Parked2", true);
    EXPECT_TRUE(HitCheck::hittingEnemy);
    // One leaves: its exit clears the flag and the other's stay in the same step sets it again.
    park("Parked2", false);
    EXPECT_TRUE(HitCheck::hittingEnemy);
    // Only trigger events change it: cleared by hand, the next stay sets it back.
    HitCheck::hittingEnemy = false;
    frames(2);
    EXPECT_TRUE(HitCheck::hittingEnemy);
    park("Parked", false);
    EXPECT_FALSE(HitCheck::hittingEnemy);
    frames(10);
    EXPECT_FALSE(HitCheck::hittingEnemy) << "nothing inside: it stays clear";
}

TEST_F(DamageHandlerTest, TheRiderSideHandlerSendsNothingEvenWhenItsCaseArises) {
    auto& handler = get<game::DamageHandler>("Player");
    EXPECT_EQ(handler.behaviour, game::DamageHandler::BehaviourAction::player);
    EXPECT_FALSE(test::field<bool>(handler, "inHitCondition"));
    park("Parked", true);
    ram();
    EXPECT_FLOAT_EQ(get<HealthManager>("Rammer").currentHealth, 100);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST(DamageHandlerScene, TheSideIsWrittenAsAWordAndAWrongOneIsOneClearError) {
    test::TestEngine e;
    const std::filesystem::path file = e.dataDir() / "sides.json";
    std::ofstream(file) << R"({"objects": [
  {"name": "Car", "components": [{"type": "DamageHandler", "behaviour": "enemy"}]},
  {"name": "Bus", "components": [{"type": "DamageHandler", "behaviour": "foe"}]}
]})";
    std::string error;
    EXPECT_FALSE(e->scenes().loadFileNow(file, error));
    EXPECT_NE(error.find("sides.json:3:"), std::string::npos) << error;
    EXPECT_NE(error.find("DamageHandler.behaviour expects one of player, enemy"), std::string::npos)
        << error;
    std::ofstream(file, std::ios::trunc)
        << R"({"objects": [{"name": "Car", "components": [{"type": "DamageHandler", "behaviour": "enemy"}]}]})";
    ASSERT_TRUE(e->scenes().loadFileNow(file, error)) << error;
    auto* handler = e->world().find("Car")->getComponent<game::DamageHandler>();
    EXPECT_EQ(handler->behaviour, game::DamageHandler::BehaviourAction::enemy);
}

}  // namespace
