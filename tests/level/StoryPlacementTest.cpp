// The story typed out at the start of a level lies over no control and no readout of the play
// screen (the rider needs the pedals and the health bar from the first second, the story is
// typed while they are in use), nor over the briefing's texts and buttons before that.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "helpers/TestEngine.h"
#include "level/GameSetup.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/ui/RectPlacement.h"

namespace {

bool overlap(const platform::UiRect& a, const platform::UiRect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// Every shown element under `root` that has a placement of its own, `root` with them.
void placed(platform::SceneObject& root, std::vector<platform::SceneObject*>& out) {
    if (!root.activeInHierarchy()) {
        return;
    }
    if (root.getComponent<platform::RectPlacement>() != nullptr) {
        out.push_back(&root);
    }
    for (const auto& child : root.children()) {
        placed(*child, out);
    }
}

}  // namespace

class StoryPlacement : public ::testing::TestWithParam<const char*> {};

TEST_P(StoryPlacement, TheTypedStoryCoversNoControlAndNoReadout) {
    test::TestEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content", true);
    game::installGameModules(*e);
    game::LevelSelection::LevelSelect = 1;
    game::MissionSelection::MissionSelect = 1;
    e->scenes().loadScene(std::string_view(GetParam()));
    e->step();
    ASSERT_EQ(e->scenes().currentName(), GetParam()) << e.lastError();
    platform::SceneObject* camera = e->world().findPath("MainCamera");
    ASSERT_NE(camera, nullptr);
    auto* setup = camera->getComponent<game::GameSetup>();
    ASSERT_NE(setup, nullptr);
    {
        // It types while the briefing still shows: the briefing's texts and buttons stay clear.
        platform::SceneObject* typing = e->world().findPath("StoryCanvas/Typing");
        ASSERT_NE(typing, nullptr);
        ASSERT_TRUE(typing->activeInHierarchy());
        const platform::UiRect story = platform::RectPlacement::rectOf(*typing);
        for (const char* path :
             {"Canvas/Briefing/Title", "Canvas/Briefing/Mission", "Canvas/Briefing/Goal",
              "Canvas/Briefing/Play", "Canvas/Briefing/HowToPlay"}) {
            platform::SceneObject* o = e->world().findPath(path);
            ASSERT_NE(o, nullptr) << path;
            EXPECT_FALSE(overlap(story, platform::RectPlacement::rectOf(*o))) << path;
        }
    }
    setup->btn_Play();
    e->runFor(0.5);

    platform::SceneObject* typing = e->world().findPath("StoryCanvas/Typing");
    ASSERT_NE(typing, nullptr);
    ASSERT_TRUE(typing->activeInHierarchy()) << "the story types at the start of play";
    const platform::UiRect story = platform::RectPlacement::rectOf(*typing);

    std::vector<platform::SceneObject*> shown;
    for (const char* path : {"Canvas/RiderControls", "Canvas/FlightControls", "Canvas/TimeBar",
                             "Canvas/Targets", "Canvas/Coins", "Canvas/PlayerHealth",
                             "Canvas/EnemyBars", "Canvas/Speed", "Canvas/Minimap"}) {
        if (platform::SceneObject* o = e->world().findPath(path)) {
            placed(*o, shown);
        }
    }
    ASSERT_GT(shown.size(), 10u) << "the play screen shows its controls";
    for (platform::SceneObject* o : shown) {
        const platform::UiRect r = platform::RectPlacement::rectOf(*o);
        // The control sets themselves span the whole screen; only what is drawn counts.
        if (r.size().x >= 1900 && r.size().y >= 1000) {
            continue;
        }
        EXPECT_FALSE(overlap(story, r))
            << o->path() << " (" << r.min.x << "," << r.min.y << " to " << r.max.x << "," << r.max.y
            << ") lies under the story (" << story.min.x << "," << story.min.y << " to "
            << story.max.x << "," << story.max.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevelScene, StoryPlacement,
                         ::testing::Values("level1", "level2", "level3", "level4", "level5"));
