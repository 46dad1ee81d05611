// The scripted walker whose arrival wins the level: its route in order, the debug lines of its
// arrivals, and the walkers that must not finish.
#include <glm/glm.hpp>

#include "level/GameSetup.h"
#include "platform/anim/ClipAnimation.h"
#include "world/MoveTowards.h"
#include "world/WorldFields.h"
#include "world/WorldFixture.h"

using game::GameSetup;
using game::MoveTowards;
using test::field;

namespace {

class MoveTowardsTest : public test::WorldFixture {
protected:
    MoveTowards& start(const std::string& walker) {
        load("walker");
        find(walker).setActive(true);
        return get<MoveTowards>(walker);
    }
};

TEST_F(MoveTowardsTest, ThreeWayPointsInOrderAndTheLevelIsWonAtTheThird) {
    MoveTowards& courier = start("Courier");
    const char* points[] = {"Routes/Three/A", "Routes/Three/B", "Routes/Three/C"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(points[i]);
        EXPECT_FALSE(GameSetup::isLevelFinish);
        const std::string line = "Point Count" + std::to_string(i + 1);
        ASSERT_TRUE(e.until([&] { return logLines(line) == 1; }, 3));
        // Counted on arriving there, and already one step (5 m/s for a frame) on its way.
        EXPECT_LT(glm::distance(position("Courier"), position(points[i])), 5.0f / 60 + 1e-3f);
    }
    EXPECT_TRUE(GameSetup::isLevelFinish);
    EXPECT_EQ(logLines("Array length3"), 1);
    EXPECT_EQ(logLines("Reached"), 1);
    EXPECT_FALSE(courier.isMove);
    EXPECT_EQ(field<int>(courier, "pointCount"), 0);
    auto& anim = get<platform::ClipAnimation>("Courier");
    seconds(0.5);
    EXPECT_TRUE(anim.isPlaying("idle"));
    EXPECT_FALSE(anim.isPlaying("walk"));
    const glm::vec3 end = position("Courier");
    seconds(2);
    EXPECT_EQ(position("Courier"), end) << "it does not walk again by itself";
    // About 30 m at 5 m/s, turning on the way.
    EXPECT_NEAR(e->time().timeAsDouble(), 6 + 2.5, 0.3);
}

TEST_F(MoveTowardsTest, AWalkerStandingOnItsOnlyWayPointFinishesAtOnce) {
    start("Sitter");
    frames(1);
    EXPECT_TRUE(GameSetup::isLevelFinish);
    EXPECT_EQ(logLines("Point Count1"), 1);
    EXPECT_EQ(logLines("Reached"), 1);
}

TEST_F(MoveTowardsTest, AWalkerNotToldToMoveNeverMovesNorFinishes) {
    start("Idler");
    const glm::vec3 at = position("Idler");
    seconds(10);
    EXPECT_EQ(position("Idler"), at);
    EXPECT_FALSE(GameSetup::isLevelFinish);
    EXPECT_EQ(logLines("Reached"), 0);
    // Told to walk, it goes, on the editor's route.
    get<MoveTowards>("Idler").isMove = true;
    EXPECT_TRUE(e.until([] { return GameSetup::isLevelFinish; }, 10));
    EXPECT_EQ(position("Idler"), position("Routes/Three/C"));
}

}  // namespace
