// The story players in the real level scene: the typed dialogue of the level's number, and the
// story board of its level position when the level comes in from its cut-scene.
#include "level/GameSetup.h"
#include "menus/AnimationManager.h"
#include "menus/MissionStory.h"
#include "menus/SelectionFixture.h"
#include "menus/TextTyping.h"

using game::AnimationManager;
using platform::Key;

namespace {

// Every test opens a real level scene. AnimationManager::isSkipped, set beforehand, decides
// whether a story board comes first or the dialogue is typed straight away.
class LevelStoryTest : public test::SelectionFixture {
protected:
    // The flag is static and outlives the test. Left true, it would bring up a board in the next
    // level that is opened.
    ~LevelStoryTest() override { AnimationManager::isSkipped = false; }
    int boardsShown() {
        int n = 0;
        for (int k = 1; k <= 5; ++k) {
            // active gives a bool, which adds 0 or 1. Counting all five boards also catches a
            // second one shown beside the right one.
            n += active("StoryCanvas/Story" + std::to_string(k));
        }
        return n;
    }
};

TEST_F(LevelStoryTest, ALevelComingFromItsCutSceneShowsItsPositionsBoardFirst) {
    // This has to be set before the level is opened, since the level chooses between board and no
    // board as it comes in.
    AnimationManager::isSkipped = true;
    open("level4");
    EXPECT_EQ(boardsShown(), 1);
    EXPECT_TRUE(active("StoryCanvas/Story4"));
    EXPECT_TRUE(active("StoryCanvas/Story4/Picture1/Caption1")) << "the dispatcher's call";
    EXPECT_FALSE(active("StoryCanvas/Story4/Picture2"));
    std::string error;
    // The press is expected to be refused. The same button is pressed again below, once the board
    // is gone, and then works.
    EXPECT_FALSE(e->module<platform::UiModule>()->press("Canvas/Briefing/Play", error))
        << "the board covers the level until it ends";
    key(Key::Back);  // skips the board
    EXPECT_EQ(boardsShown(), 0);
    EXPECT_TRUE(active("MainCamera"));
    press("Canvas/Briefing/Play");
    EXPECT_FALSE(game::GameSetup::pauseActive) << "the level goes on as before";
}

TEST_F(LevelStoryTest, ALevelOpenedDirectlyTypesItsStoryWithoutABoard) {
    AnimationManager::isSkipped = false;
    open("level1");
    EXPECT_EQ(boardsShown(), 0);
    auto* typing = find("StoryCanvas/Typing")->getComponent<game::TextTyping>();
    // The flag turning true marks the end of the typing here, not its start: the complete text is
    // compared as soon as the wait is over.
    ASSERT_TRUE(e.until([&] { return typing->isMissionTyping; }, 12));
    EXPECT_EQ(text("StoryCanvas/Typing/Text"),
              "Cop: Where is MR. RB \nPrisoner: He is in the city club, catch him if u can.");
    EXPECT_TRUE(e.until([&] { return !active("StoryCanvas/Typing"); }, 2));
}

TEST_F(LevelStoryTest, EveryBoardNamesItsPicturesAndAClipForEachCaption) {
    // Opened directly, level1 shows no board, yet all five are in its scene, and find has to reach
    // them while they are inactive.
    open("level1");
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("position " + std::to_string(k));
        auto* board =
            find("StoryCanvas/Story" + std::to_string(k))->getComponent<game::MissionStory>();
        // An assertion that stops the test, because the board is dereferenced from here on.
        ASSERT_NE(board, nullptr);
        EXPECT_GE(board->Images.size(), 1u);
        EXPECT_LE(board->Images.size(), 4u);
        const std::vector<std::string>* clips[] = {&board->audioClip1, &board->audioClip2};
        const std::vector<platform::Ref<platform::SceneObject>>* captions[] = {&board->text1,
                                                                               &board->text2};
        for (std::size_t p = 0; p < board->Images.size(); ++p) {
            EXPECT_FALSE(clips[p]->empty()) << "picture " << p + 1 << " would never advance";
            EXPECT_EQ(clips[p]->size(), captions[p]->size()) << "picture " << p + 1;
        }
    }
}

}  // namespace
