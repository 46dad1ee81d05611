// The path walker on a navigation mesh: its marker, the first-frame advance, the end of the walk
// and the pause and resume operations.
#include <glm/glm.hpp>

#include "platform/nav/NavMeshAgent.h"
#include "world/NavMeshMovement.h"
#include "world/WorldFields.h"
#include "world/WorldFixture.h"

using game::NavMeshMovement;
using test::field;

namespace {

class NavMeshMovementTest : public test::WorldFixture {
protected:
    // The runner: way-point R0 2 m ahead of it, R1 20 m further.
    NavMeshMovement& startRunner() {
        load("patrol");
        NavMeshMovement::isReached = true;  // left over from an earlier walk
        find("Runner").setActive(true);
        return get<NavMeshMovement>("Runner");
    }
};

TEST_F(NavMeshMovementTest, AWalkerMakesItsMarkerAndAdvancesAtOnceFromANearWayPoint) {
    NavMeshMovement& runner = startRunner();
    EXPECT_FALSE(NavMeshMovement::isReached) << "a new walker clears it";
    EXPECT_TRUE(NavMeshMovement::canMove);
    platform::SceneObject* marker = find("Runner").find("ReferenceMovingPoint");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(field<platform::Ref<platform::Node>>(runner, "agentDestination").get(),
              &marker->node());
    EXPECT_EQ(runner.targertArray.size(), 2u) << "the children of MovingPoints";
    frames(1);
    EXPECT_EQ(field<int>(runner, "pointCount"), 1) << "R0 is within targetSwitchDistance";
    EXPECT_EQ(marker->node().position(), position("Paths/Run/R0"))
        << "the marker went onto the way-point of that frame";
}

TEST_F(NavMeshMovementTest, AfterTheLastWayPointTheWalkerVanishesWithIsReached) {
    NavMeshMovement& runner = startRunner();
    ASSERT_TRUE(e.until([&] { return !find("Runner").activeSelf(); }, 10));
    EXPECT_TRUE(NavMeshMovement::isReached);
    EXPECT_EQ(field<int>(runner, "pointCount"), 0);
    EXPECT_LT(glm::distance(position("Runner"), position("Paths/Run/R1")), 5.0f);
}

TEST_F(NavMeshMovementTest, PauseHoldsTheWalkerAndResumeLetsItGoOn) {
    NavMeshMovement& runner = startRunner();
    seconds(1);
    e->sendMessage(find("Runner"), "PauseMovement");
    EXPECT_FALSE(NavMeshMovement::canMove);
    EXPECT_TRUE(get<platform::NavMeshAgent>("Runner").isStopped);
    seconds(0.5);  // coming to a halt
    const glm::vec3 held = position("Runner");
    seconds(1);
    EXPECT_LT(glm::distance(position("Runner"), held), 0.05f);
    EXPECT_EQ(field<int>(runner, "pointCount"), 1);
    e->sendMessage(find("Runner"), "ResumeMovement");
    EXPECT_TRUE(NavMeshMovement::canMove);
    seconds(1);
    EXPECT_GT(glm::distance(position("Runner"), held), 1.0f);
    EXPECT_TRUE(e.until([&] { return NavMeshMovement::isReached; }, 10));
}

TEST_F(NavMeshMovementTest, AWalkerWithoutWayPointsDoesNothing) {
    load("gunman");  // the gunman's walker has none
    auto& walker = get<NavMeshMovement>("Gunman");
    find("Player").setActive(false);  // no rider: the gunman leaves his walker alone
    const glm::vec3 at = position("Gunman");
    seconds(1);
    EXPECT_TRUE(find("Gunman").activeSelf());
    EXPECT_FALSE(NavMeshMovement::isReached);
    EXPECT_EQ(field<int>(walker, "pointCount"), 0);
    EXPECT_LT(glm::distance(position("Gunman"), at), 0.3f);
}

}  // namespace
