// The picture-and-voice story board: pictures in turn, each picture's clips one after another
// with their captions, the end (or a skip) switching the main camera on; a missing clip or
// picture is one line and the board goes on.
#include "menus/MissionStory.h"
#include "menus/SelectionFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/ui/Image.h"

using game::MissionStory;

namespace {

// The tests play story boards in game time and watch which picture and caption are active. The
// expected durations are read from the clips themselves, so replacing a clip does not break them,
// and they are compared within a few frames. Each secondsUntil() starts counting when it is
// called, so calls made one after another time one clip each. The audio module's record then shows
// which clips really started, and in what order.
constexpr const char* kBoard = "StoryCanvas/Board";
// The unit of the tolerances: a change can be seen only at a frame's end, so a measured time may
// be off by a frame or so.
constexpr double kFrame = 1.0 / 60.0;

class MissionStoryTest : public test::SelectionFixture {
protected:
    // The result is dereferenced unchecked, so a scene that has kBoard must be open.
    MissionStory& story() { return *find(kBoard)->getComponent<MissionStory>(); }
    double length(const char* clip) { return platform::AudioClip::load(clip).length(); }
    std::string caption(int picture, int clip) {
        return std::string(kBoard) + "/Picture" + std::to_string(picture) + "/Caption" +
               std::to_string(clip);
    }
    /// Which captions of the board are shown, as "p.c" words.
    std::string shown() {
        // With the second caption of picture 1 up, the result is "1.2"; two captions up at once
        // would give "1.1 1.2" and fail the comparisons. Captions that a scene lacks are skipped.
        std::string out;
        for (int p = 1; p <= 2; ++p) {
            for (int c = 1; c <= 2; ++c) {
                if (find(caption(p, c)) != nullptr && active(caption(p, c))) {
                    out += (out.empty() ? "" : " ") + std::to_string(p) + "." + std::to_string(c);
                }
            }
        }
        return out;
    }
    std::vector<std::string> clipsPlayed() {
        std::vector<std::string> out;
        for (const auto& s : e->module<platform::AudioModule>()->played()) {
            out.push_back(s.clip);
        }
        return out;
    }
    // Gives -1 when the limit passes first, a value that fails both the EXPECT_NEAR and the
    // EXPECT_GE checks below.
    double secondsUntil(const std::function<bool()>& done, double limit) {
        const double start = e->time().timeAsDouble();
        return e.until(done, limit) ? e->time().timeAsDouble() - start : -1;
    }
};

TEST_F(MissionStoryTest, TwoPicturesOfTwoClipsPlayInOrderWithTheirCaptionsThenTheCameraComesOn) {
    open("story");
    EXPECT_TRUE(active(std::string(kBoard) + "/Picture1"));
    EXPECT_FALSE(active(std::string(kBoard) + "/Picture2"));
    EXPECT_EQ(shown(), "1.1") << "each caption from the start of its clip";
    EXPECT_FALSE(active("MainCamera"));

    double t = secondsUntil([&] { return shown() == "1.2"; }, 5);
    EXPECT_NEAR(t, length("levelFailed"), kFrame * 2);
    t = secondsUntil([&] { return shown() == "2.1"; }, 5);
    EXPECT_NEAR(t, length("button"), kFrame * 2);
    EXPECT_TRUE(active(std::string(kBoard) + "/Picture2"));
    EXPECT_FALSE(active(std::string(kBoard) + "/Picture1"));
    t = secondsUntil([&] { return shown() == "2.2"; }, 5);
    EXPECT_NEAR(t, length("levelComplete"), kFrame * 2);
    t = secondsUntil([&] { return !active(kBoard); }, 5);
    EXPECT_NEAR(t, length("levelFailed"), kFrame * 3) << "the end comes right after clip 4";
    EXPECT_TRUE(active("MainCamera"));
    EXPECT_TRUE(e.logged("Complete"));
    // The full list is compared, so a clip started twice or out of turn fails even if the captions
    // looked right.
    EXPECT_EQ(clipsPlayed(),
              (std::vector<std::string>{"levelFailed", "button", "levelComplete", "levelFailed"}));
}

TEST_F(MissionStoryTest, SkipEndsTheStoryAtOnce) {
    open("story");
    e->runFor(0.5);
    press(std::string(kBoard) + "/Skip");
    EXPECT_FALSE(active(kBoard));
    EXPECT_TRUE(active("MainCamera"));
    // Time for a clip still waiting its turn to start, if the skip had left one.
    e->runFor(6);
    EXPECT_EQ(clipsPlayed(), std::vector<std::string>{"levelFailed"}) << "nothing after a skip";
}

TEST_F(MissionStoryTest, APausedGameHoldsTheClipAndItsCaption) {
    open("story");
    e->runFor(1.0);
    e->time().setTimeScale(0);
    // With the time scale at 0 these ten seconds must not advance the story: the clip count stays
    // at 0 and the first caption stays up.
    e->runFor(10);
    EXPECT_EQ(shown(), "1.1");
    EXPECT_EQ(story().audioCount, 0);
    e->time().setTimeScale(1);
    EXPECT_GE(secondsUntil([&] { return shown() == "1.2"; }, 3), 0);
}

TEST_F(MissionStoryTest, AMissingClipOrPictureIsOneLineAndTheBoardGoesOn) {
    // Taken before the scene opens, so that lines written while it loads are counted too.
    std::size_t before = platform::Log::capturedTotal();
    open("story_missing");
    e->runFor(0.3);
    EXPECT_EQ(shown(), "1.2") << "the first clip was short; the missing one's caption is up";
    double t = secondsUntil([&] { return active(std::string(kBoard) + "/Picture2"); }, 5);
    // The wait for the missing clip began when "button" ended, so part of its 2.5 seconds has
    // passed. Had "button" lasted 0.1 seconds, 0.2 would be used up and 2.3 left.
    EXPECT_NEAR(t, 2.5 - (0.3 - length("button")), kFrame * 3) << "its reading time instead";
    EXPECT_TRUE(active(caption(2, 1)));
    EXPECT_GE(secondsUntil([&] { return !active(kBoard); }, 3), 0) << "and the story ends";
    EXPECT_TRUE(active("MainCamera"));

    int clipLines = 0, pictureLines = 0;
    for (const auto& l : platform::Log::capturedSince(before)) {
        // Each match adds 1, so a line repeated every frame would push the count past the single
        // one expected.
        clipLines += l.text.find("noSuchVoiceLine") != std::string::npos;
        pictureLines += l.text.find("story/no_such_picture") != std::string::npos;
    }
    EXPECT_EQ(clipLines, 1);
    EXPECT_EQ(pictureLines, 1);
    EXPECT_TRUE(
        find(std::string(kBoard) + "/Picture2")->getComponent<platform::Image>()->sprite.empty())
        << "the frame shows without the picture";
}

// The only picture is also the last one, so the end has to wait for its clip and not just for the
// last picture to be reached. The board here is "Board", outside kBoard, so story() and caption()
// do not fit this scene.
TEST_F(MissionStoryTest, AOnePictureStoryDoesNotEndOnItsFirstFrame) {
    open("story_one");
    EXPECT_TRUE(active("Board"));
    EXPECT_TRUE(active("Board/Picture/Caption"));
    double t = secondsUntil([&] { return !active("Board"); }, 5);
    EXPECT_NEAR(t, length("levelComplete"), kFrame * 3);
    EXPECT_TRUE(active("MainCamera"));
}

}  // namespace
