// Civilian traffic looping its paths on the navigation mesh, and the wreck it can leave.
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "world/CarsWaypoint.h"
#include "world/WorldFixture.h"

using game::CarsWaypoint;

namespace {

// Every test starts from a freshly loaded traffic scene and steps it frame by frame, reading the
// cars' way-point index and position. The index is sampled by route(), on which the looping and
// parking tests rest. The wreck test instead sends the van a message and inspects the object that
// appears.
class CarsWaypointTest : public test::WorldFixture {
protected:
    void SetUp() override {
        addTemplate("PushedWreck");
        load("traffic");
    }
    // The way-points `car` drives to over `seconds`, in order, each change once.
    std::vector<int> route(const std::string& car, double seconds) {
        // The starting index is always the first entry, so a car that never changes way-point
        // returns a list of one. An index that wraps from 0 to 0 looks the same.
        auto& c = get<CarsWaypoint>(car);
        std::vector<int> seen{c.currentWaypoint};
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            frames(1);
            if (c.currentWaypoint != seen.back()) {
                seen.push_back(c.currentWaypoint);
            }
        }
        return seen;
    }
};

TEST_F(CarsWaypointTest, ThePathIsTheRootThenItsActiveDescendantsDepthFirst) {
    auto& taxi = get<CarsWaypoint>("Taxi");
    std::vector<platform::Node*> got;
    for (const auto& n : taxi.waypointTransforms) {
        got.push_back(n.get());
    }
    // Nodes are compared by address, so order and length both count; the root itself is way-point
    // 0.
    EXPECT_EQ(
        got, (std::vector<platform::Node*>{&find("Paths/Loop").node(), &find("Paths/Loop/B").node(),
                                           &find("Paths/Loop/B/C").node()}));
}

TEST_F(CarsWaypointTest, ACarLoopsItsPathForEverAndStopsWhenPutAway) {
    const std::vector<int> seen = route("Taxi", 30);
    // Seven entries are 0, 1, 2, 0, 1, 2, 0: two full rounds and the start of a third.
    ASSERT_GE(seen.size(), 7u) << "two rounds and more";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], static_cast<int>(i % 3)) << "way-point " << i;
    }
    // Put away and brought back: the driving does not start again.
    find("Taxi").setActive(false);
    frames(1);
    find("Taxi").setActive(true);
    // Only the starting entry is seen. At the pace shown above, a car still driving would have
    // changed way-point within 15 seconds.
    EXPECT_EQ(route("Taxi", 15).size(), 1u);
}

TEST_F(CarsWaypointTest, ACarOnAOneNodePathDrivesThereAndStays) {
    auto& van = get<CarsWaypoint>("Van");
    const glm::vec3 node = position("Paths/Single");
    EXPECT_EQ(route("Van", 8), std::vector<int>{0}) << "the index wraps to 0 each time";
    EXPECT_LE(glm::distance(position("Van"), node), 1.6f);
    const glm::vec3 parked = position("Van");
    seconds(3);
    EXPECT_LT(glm::distance(position("Van"), parked), 0.05f);
    EXPECT_EQ(van.currentWaypoint, 0);
}

TEST_F(CarsWaypointTest, ExplodeVehicleLeavesAWreckNudgedForwardAndTheCarDrivesOn) {
    seconds(0.5);
    platform::SceneObject& van = find("Van");
    // Pose and heading are copied, because the van keeps moving while the wreck is checked against
    // them.
    const glm::vec3 at = van.node().position();
    const glm::quat facing = van.node().rotation();
    e->sendMessage(van, "ExplodeVehicle");
    platform::SceneObject* wreck = e->world().find("PushedWreck");
    ASSERT_NE(wreck, nullptr);
    // Exact equality holds because no frame has run since the message.
    EXPECT_EQ(wreck->node().position(), at);
    EXPECT_EQ(wreck->node().rotation(), facing);
    frames(2);
    const glm::vec3 forward = facing * glm::vec3(0, 0, 1);
    for (auto* body : wreck->getComponentsInChildren<platform::Rigidbody>()) {
        // Turning +Z by the van's rotation gives a unit vector, so each body of the wreck must
        // move at 1 m/s along the van's old heading.
        EXPECT_NEAR(glm::distance(body->velocity, forward), 0, 1e-3f) << body->object().name();
    }
    EXPECT_TRUE(van.activeSelf());
    seconds(0.5);
    // More than a metre in half a second means the van is still doing over 2 m/s on average.
    EXPECT_GT(glm::distance(van.node().position(), at), 1.0f) << "the van itself drives on";
}

}  // namespace
