// The minimap's overhead rig on the bike fixture (controls.json): a fixed height over the
// rider, the map turning with the rider while its camera keeps looking down, and the choice of
// the selected rider.
#include <gtest/gtest.h>

#include "ControlsRig.h"
#include "menus/PlayerSelection.h"
#include "platform/core/Node.h"
#include "platform/packages/Minimap.h"
#include "platform/physics/Rigidbody.h"
#include "world/MiniMapCameraFollow.h"

using game::MiniMapCameraFollow;

TEST(MiniMapCameraFollow, ItHangsAtItsOwnHeightOverTheRiderAndTurnsTheMapWithHim) {
    test::ControlsRig r;
    auto* body = r.object("Player").getComponent<platform::Rigidbody>();
    const glm::quat heading = glm::angleAxis(glm::radians(60.0f), glm::vec3(0, 1, 0));
    // Up on a roof, 14 m above the street, heading 60 degrees round.
    body->isKinematic = true;
    body->setPosition({12, 14, 30});
    body->setRotation(heading);
    r.frames(2);
    const platform::Node& rig = r.object("MinimapRig").node();
    const platform::Node& camera = r.object("MinimapRig/MinimapCamera").node();
    EXPECT_NEAR(rig.position().x, 12, 1e-4f);
    EXPECT_NEAR(rig.position().z, 30, 1e-4f);
    EXPECT_EQ(rig.position().y, 60) << "its height does not follow the rider's";
    EXPECT_NEAR(glm::dot(camera.forward(), glm::vec3(0, -1, 0)), 1, 1e-5f) << "still looking down";
    // The rider's heading is up on the map.
    EXPECT_NEAR(glm::dot(camera.up(), heading * glm::vec3(0, 0, 1)), 1, 1e-5f);
    auto& map = r.component<platform::Minimap>("Canvas/Minimap");
    std::optional<platform::Minimap::Arrow> arrow = map.playerArrow();
    ASSERT_TRUE(arrow);
    EXPECT_NEAR(arrow->heading.y, 1, 1e-3f);
    EXPECT_NEAR(glm::distance(arrow->position, map.pictureRect().center()), 0, 0.5f);

    // Down again: the rig stays where it hangs.
    body->setPosition({12, 0, 40});
    r.frames(1);
    EXPECT_EQ(rig.position().y, 60);
    EXPECT_NEAR(rig.position().z, 40, 1e-4f);
}

TEST(MiniMapCameraFollow, ItFollowsTheSelectedRiderOrElseItsSceneTarget) {
    const struct {
        int selected;
        const char* target;
    } cases[] = {
        {0, "Player"}, {1, "ParkedRider"}, {2, "Player/FarTarget"}, {-1, "Player/FarTarget"}};
    for (const auto& c : cases) {
        game::PlayerSelection::SelectCount = c.selected;
        test::ControlsRig r;
        EXPECT_EQ(r.component<MiniMapCameraFollow>("MinimapRig").target.get(),
                  &r.object(c.target).node())
            << "rider " << c.selected;
        r.frames(1);
        const glm::vec3 over = r.object(c.target).node().position();
        EXPECT_NEAR(r.object("MinimapRig").node().position().x, over.x, 1e-4f);
    }
    game::PlayerSelection::SelectCount = 0;
}
