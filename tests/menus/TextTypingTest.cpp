// The typed story: the story by the number in the scene's name, one character per 0.1 s of game
// time with a click each tick, and the panel hidden a second after the end.
#include <cstring>

#include "menus/SelectionFixture.h"
#include "menus/TextTyping.h"

using game::TextTyping;

namespace {

constexpr const char* kPanel = "Canvas/StoryPanel";
// One fixed step. The time checks allow a few of these, since a change can be seen only at a
// frame's end: 1.5 frames are 0.025 s.
constexpr double kFrame = 1.0 / 60.0;

// The typing component sits on the panel and writes to the panel's Text child. The tests read
// both, the component for its state and the child for what the player sees.
class TextTypingTest : public test::SelectionFixture {
protected:
    // Looked up anew at each call, because opening another scene replaces the component and a kept
    // reference would dangle.
    TextTyping& typing() { return *find(kPanel)->getComponent<TextTyping>(); }
    std::string typed() { return text(std::string(kPanel) + "/Text"); }
    /// Game seconds from now until `done` holds (frames of the fixed step); -1 if it never does.
    double secondsUntil(const std::function<bool()>& done, double limit) {
        const double start = e->time().timeAsDouble();
        if (!e.until(done, limit)) {
            // Where the results are added up, the -1 pulls the total far off, so the next time
            // check fails instead of passing unnoticed.
            return -1;
        }
        return e->time().timeAsDouble() - start;
    }
};

// The first five characters are dropped whatever they are, and all the rest must be a number:
// "Level007" gives 7, "level3b" gives none. Names of five letters or fewer leave nothing to read.
TEST_F(TextTypingTest, SceneNumbersComeFromTheNameAfterItsFirstFiveLetters) {
    struct Case {
        const char* name;
        std::optional<int> number;
    };
    for (Case c :
         {Case{"level1", 1}, Case{"level5", 5}, Case{"Level16", 16}, Case{"Level007", 7},
          Case{"levelX", std::nullopt}, Case{"level", std::nullopt}, Case{"level3b", std::nullopt},
          Case{"", std::nullopt}, Case{"AnimationScene", std::nullopt}}) {
        EXPECT_EQ(TextTyping::sceneNumberOf(c.name), c.number) << c.name;
    }
}

// The texts are compared letter for letter, odd spellings and trailing line breaks included.
TEST_F(TextTypingTest, EachSceneNumberTypesItsOwnStory) {
    struct Case {
        const char* scene;
        const char* story;
    };
    const Case cases[] = {
        {"Level1", "Cop: Where is MR. RB \nPrisoner: He is in the city club, catch him if u can."},
        {"level2", "Cop: Mr. RB finally you are busted."},
        {"Level6",
         "Cop: Your brother is involved in drug dealing? \nRB: yes.\nCop: where he is?\nRB: you "
         "can find him on country side sea port.\n"},
        {"Level9", "Mr. RB's brother is arrested"},
        {"Level16",
         "Cop: Who is involved in explosives smuggling.\nRB: Dr. jay\nCOP: where we can find "
         "him\nRB: Main city buliding"},
        {"Level17", "Explosives smuggling accused person is arrested"},
        {"level3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        open(c.scene);
        // Despite its name, isMissionTyping turns true when the story is complete. The longest
        // story here has 122 characters and needs 123 ticks, or 12.3 s, so 20 s is enough.
        ASSERT_GE(secondsUntil([&] { return typing().isMissionTyping; }, 20), 0);
        EXPECT_EQ(typed(), c.story);
        EXPECT_EQ(typing().StoryText, c.story);
    }
    EXPECT_EQ(std::strlen(cases[1].story), 35u);
    EXPECT_EQ(std::strlen(cases[2].story), 122u) << "scene 6, its four line breaks included";
}

TEST_F(TextTypingTest, SceneTwoTypesInThreeAndAHalfSecondsAndHidesASecondAfterTheEnd) {
    open("level2");
    const std::string story = "Cop: Mr. RB finally you are busted.";
    EXPECT_EQ(typed(), "") << "nothing before the first interval";
    EXPECT_TRUE(active(std::string(kPanel) + "/Text")) << "the box is shown for the typing";
    // Each wait starts where the last one ended, so t is the time since the scene opened: 0.1 s,
    // then 3.4 s more for the other 34 characters.
    double t = secondsUntil([&] { return typed().size() == 1; }, 1);
    EXPECT_NEAR(t, 0.1, kFrame * 1.5);
    t += secondsUntil([&] { return typed() == story; }, 5);
    EXPECT_NEAR(t, 3.5, kFrame * 1.5) << "35 characters at 0.1 s each";
    // The last character does not set the flag; the tick after it does.
    EXPECT_FALSE(typing().isMissionTyping);
    EXPECT_EQ(played("button"), 35);
    t += secondsUntil([&] { return typing().isMissionTyping; }, 1);
    EXPECT_NEAR(t, 3.6, kFrame * 1.5) << "the 36th tick finds the text complete";
    EXPECT_EQ(played("button"), 36) << "one click more on the completing tick";
    t += secondsUntil([&] { return !active(kPanel); }, 3);
    // The wider margin covers two waits in a row, the ticks and then the second before hiding.
    EXPECT_NEAR(t, 4.6, kFrame * 2.5) << "the panel goes a second later";
    EXPECT_EQ(played("button"), 36);
}

// The first tick finds nothing left to type, yet it still clicks once and starts the one-second
// wait, hence 0.1 s and then 1.1 s.
TEST_F(TextTypingTest, AnEmptyStoryCompletesOnTheFirstTick) {
    open("level3");
    double t = secondsUntil([&] { return typing().isMissionTyping; }, 1);
    EXPECT_NEAR(t, 0.1, kFrame * 1.5);
    EXPECT_EQ(played("button"), 1);
    t += secondsUntil([&] { return !active(kPanel); }, 3);
    EXPECT_NEAR(t, 1.1, kFrame * 2.5);
}

TEST_F(TextTypingTest, APausedGameFreezesTheTyping) {
    open("level2");
    e->runFor(1.0);
    const std::string before = typed();
    ASSERT_FALSE(before.empty());
    e->time().setTimeScale(0);
    // Five seconds would be more than enough to finish the 35 characters, so an unchanged text
    // shows that the ticks follow game time.
    e->runFor(5.0);
    EXPECT_EQ(typed(), before);
    e->time().setTimeScale(1);
    e->runFor(0.5);
    EXPECT_GT(typed().size(), before.size());
}

TEST_F(TextTypingTest, SkipHidesThePanelAtOnce) {
    open("level2");
    e->runFor(0.5);
    // Sent by name, and checked with no frame run in between.
    e->sendMessage(*find(kPanel), "Skip");
    EXPECT_FALSE(active(kPanel));
}

TEST_F(TextTypingTest, ANameWithoutANumberTypesNothingAndSaysSo) {
    open("levelX");
    // Long enough for thirty ticks, none of which may type or click.
    e->runFor(3.0);
    EXPECT_EQ(typed(), "");
    EXPECT_TRUE(active(kPanel)) << "the panel stays as the scene left it";
    EXPECT_FALSE(typing().isMissionTyping);
    EXPECT_TRUE(e.logged("TextTyping: the scene name \"levelX\""));
    EXPECT_EQ(played("button"), 0);
}

}  // namespace
