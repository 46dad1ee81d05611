// The same level scene asks for more targets as the missions go on: the quota the play screen
// counts down from, on the real first level scene as each mission plays it.
#include <gtest/gtest.h>

#include "helpers/TestEngine.h"
#include "level/GameSetup.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/Text.h"

namespace {

TEST(LevelQuota, OneTargetMoreEachMissionUpToAllButOne) {
    struct Case {
        int level, mission, quota;
    };
    // The scene has seven targets (three gunner cars, four gunmen) and asks for five in
    // mission 1; a bonus run counts as mission 1, a mission past the last stays at six.
    for (Case c : {Case{1, 1, 5}, Case{7, 2, 6}, Case{13, 3, 6}, Case{20, 4, 6}, Case{2, 1, 5},
                   Case{30, 6, 6}, Case{3, 0, 5}, Case{3, -4, 5}}) {
        test::TestEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content", true);
        game::LevelSelection::LevelSelect = c.level;
        game::MissionSelection::MissionSelect = c.mission;
        e.load("level1");
        e->step();
        platform::SceneObject* camera = e->world().findPath("MainCamera");
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->getComponent<game::GameSetup>()->maxTarget, c.quota)
            << "level " << c.level << " of mission " << c.mission;
        auto* count = e->world().findPath("Canvas/Targets/Count")->getComponent<platform::Text>();
        EXPECT_EQ(count->text, std::to_string(c.quota)) << "level " << c.level;
    }
}

}  // namespace
