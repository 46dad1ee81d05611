// The plain aiming component: always on a turret, only within range on the rider's own rig.
#include <glm/glm.hpp>

#include "world/WorldFixture.h"

namespace {

class LookAtTest : public test::WorldFixture {
protected:
    bool pointsAtTarget(const std::string& path) {
        const glm::vec3 to = glm::normalize(position("Target") - position(path));
        return glm::dot(find(path).node().forward(), to) > 0.9999f;
    }
};

TEST_F(LookAtTest, TheRidersRigLooksOnlyWithinRangeAndATurretAlways) {
    struct Case {
        glm::vec3 target;
        bool headLooks;
    };
    // The head stands at (0, 1.5, 0).
    // The head stands at (0, 1.5, 0) facing +Z, none of the targets straight ahead.
    for (Case c : {Case{{6, 1.5f, 8}, false}, Case{{-8, 1.5f, 6}, false},
                   Case{{5.94f, 1.5f, 7.92f}, true}, Case{{-3, 1.5f, 4}, true}}) {
        SCOPED_TRACE(testing::Message() << "target at " << c.target.x << ", " << c.target.z);
        load("aim");
        find("Target").node().setPosition(c.target);
        frames(1);
        EXPECT_EQ(pointsAtTarget("Player/Rig/Head"), c.headLooks);
        EXPECT_TRUE(pointsAtTarget("Turret"));
    }
}

}  // namespace
