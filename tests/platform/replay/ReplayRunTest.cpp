// Recording a ride and playing it back: the same state at every checkpoint, across a scene
// change by a click and a background load that takes a different time on each run; a replay
// that goes its own way names the frame and the object; a file saved in the middle of a run
// replays as well.
#include <gtest/gtest.h>

#include "ReplayTestSupport.h"
#include "platform/Platform.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiModule.h"

namespace {

using platform::ReplayFile;
using platform::ReplayRecorder;

TEST(Replay, ARideAcrossSceneChangesReplaysToTheSameState) {
    test::TempDir folder;
    test::Ride ride = test::recordRide(folder.path());
    ReplayFile file;
    std::string error;
    ASSERT_TRUE(ReplayFile::read(ride.file, file, error)) << error;
    EXPECT_EQ(file.end.frames, ride.frames);
    EXPECT_EQ(file.header.startScene, "drift");
    EXPECT_EQ(file.header.prefs, (std::vector<std::pair<std::string, int>>{{"CashPref", 1234}}));
    // The background load was seen over several frames before it arrived.
    std::size_t firstShown = 0, arrived = 0;
    for (std::size_t i = 0; i < file.frames.size(); ++i) {
        for (const platform::LoadView& l : file.frames[i].loads) {
            firstShown = firstShown ? firstShown : i + 1;
            arrived = l.prepared ? i + 1 : arrived;
        }
    }
    EXPECT_GT(arrived, firstShown + 3) << "the load should have spanned frames";
    std::vector<std::string> clicks;
    for (const auto& f : file.frames) {
        clicks.insert(clicks.end(), f.clicks.begin(), f.clicks.end());
    }
    EXPECT_EQ(clicks, std::vector<std::string>{"Canvas/Go"});

    auto difference = test::replayHeadless(ride.file, error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(difference) << *difference;
}

TEST(Replay, AReplayThatGoesItsOwnWayNamesTheFirstFrameAndObject) {
    test::TempDir folder;
    test::Ride ride = test::recordRide(folder.path(), false);
    test::ReplayDrifter::wobbleAfterFrame = 100;
    std::string error;
    auto difference = test::replayHeadless(ride.file, error);
    test::ReplayDrifter::wobbleAfterFrame = -1;
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(difference);
    EXPECT_EQ(*difference, "frame 120: object \"Drifter\" differs (position)");
}

TEST(Replay, AFileSavedMidRunEndsThereAndShowsItsLastSeconds) {
    test::TempDir folder;
    test::TempDir data;
    auto engine = test::replayEngine(data.path());
    ReplayRecorder::Options options;
    options.startScene = "drift";
    std::string error;
    ReplayRecorder* recorder = ReplayRecorder::start(*engine, options, error);
    ASSERT_NE(recorder, nullptr) << error;
    platform::installPlatformModules(*engine);
    ASSERT_TRUE(engine->scenes().loadNow("drift", error)) << error;
    for (int i = 0; i < 100; ++i) {
        engine->step();
    }
    const auto saved = folder / "replays" / "recent.mpreplay";
    ASSERT_TRUE(recorder->saveRecent(saved, 0.5, error)) << error;
    for (int i = 0; i < 50; ++i) {
        engine->step();  // the run goes on; the file keeps what it had
    }
    engine.reset();

    ReplayFile file;
    ASSERT_TRUE(ReplayFile::read(saved, file, error)) << error;
    EXPECT_EQ(file.end.frames, 100u);
    EXPECT_GE(file.end.watchFrom, 70u);
    EXPECT_LE(file.end.watchFrom, 71u);
    auto difference = test::replayHeadless(saved, error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(difference) << *difference;
}

}  // namespace
