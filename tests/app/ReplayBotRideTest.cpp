// Rides of the level-playing bot recorded and replayed headless: the replay reaches the same
// state, frame by frame and at the end, whether the bot was started with --autoplay or by a
// play script, and across the scene changes of going on to the next level.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"
#include "platform/replay/ReplayFile.h"

namespace {

namespace fs = std::filesystem;

std::string lastLine(const std::string& output) {
    std::string s = output;
    while (!s.empty() && s.back() == '\n') {
        s.pop_back();
    }
    return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
}

bool matched(const test::CommandRun& r, const fs::path& file) {
    return r.code == 0 &&
           lastLine(r.output).rfind("replay: " + file.string() + " matches: ", 0) == 0;
}

// The first frame at whose end the scene became `scene`.
std::optional<std::size_t> sceneChange(const platform::ReplayFile& ride, const std::string& scene) {
    for (std::size_t i = 0; i < ride.frames.size(); ++i) {
        if (ride.frames[i].scene && ride.frames[i].scene->first == scene) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(ReplayBotRide, AnAutoplayRideReplaysToTheSameFinalState) {
    test::TempDir folder;
    const fs::path file = folder / "autoplay.mpreplay";
    test::CommandRun r =
        test::runGame("--headless --scene level1 --autoplay --data-dir " +
                      test::quoted(folder / "data") + " --record " + test::quoted(file));
    // Won or lost, the bot played the level to its end.
    ASSERT_TRUE(r.code == 0 || r.code == 1) << r.output;
    ASSERT_NE(r.output.find("autoplay: level1 "), std::string::npos) << r.output;
    ASSERT_EQ(r.output.find("has no level to play"), std::string::npos) << r.output;

    platform::ReplayFile ride;
    std::string error;
    ASSERT_TRUE(platform::ReplayFile::read(file, ride, error)) << error;
    EXPECT_FALSE(ride.header.scripted);
    EXPECT_EQ(ride.header.startScene, "level1");
    EXPECT_GT(ride.frames.size(), 600u) << "some seconds of riding at least";

    // On the recording's data folder, whose navigation cache the recording baked.
    test::CommandRun replay = test::runGame("--headless --replay " + test::quoted(file) +
                                            " --data-dir " + test::quoted(folder / "data"));
    EXPECT_TRUE(matched(replay, file)) << replay.output;
}

TEST(ReplayBotRide, AScriptedRideOnToTheNextLevelReplaysAndIsCheckedPastTheSceneChanges) {
    test::TempDir folder;
    const fs::path file = folder / "next-level.mpreplay";
    const std::string script = std::string(MP_SOURCE_DIR) + "/tests/app/replay/bot_next_level.txt";
    test::CommandRun r =
        test::runGame("--headless --script " + test::quoted(script) + " --data-dir " +
                      test::quoted(folder / "data") + " --record " + test::quoted(file));
    ASSERT_EQ(r.code, 0) << "the bot wins levels 1 and 2 of mission 1\n" << r.output;

    platform::ReplayFile ride;
    std::string error;
    ASSERT_TRUE(platform::ReplayFile::read(file, ride, error)) << error;
    EXPECT_TRUE(ride.header.scripted);
    const std::optional<std::size_t> cutScene = sceneChange(ride, "AnimationScene");
    const std::optional<std::size_t> second = sceneChange(ride, "level2");
    ASSERT_TRUE(cutScene && second) << "the recording holds the way to level 2";
    EXPECT_LT(*cutScene, *second);

    // On a fresh data folder: the navigation meshes are baked again.
    test::CommandRun replay = test::runGame("--headless --replay " + test::quoted(file) +
                                            " --data-dir " + test::quoted(folder / "fresh"));
    EXPECT_TRUE(matched(replay, file)) << replay.output;

    // Recorded again from a fresh data folder, the ride is the same to the last frame.
    const fs::path again = folder / "again.mpreplay";
    r = test::runGame("--headless --script " + test::quoted(script) + " --data-dir " +
                      test::quoted(folder / "data-again") + " --record " + test::quoted(again));
    ASSERT_EQ(r.code, 0) << r.output;
    platform::ReplayFile repeated;
    ASSERT_TRUE(platform::ReplayFile::read(again, repeated, error)) << error;
    EXPECT_EQ(repeated.end.frames, ride.end.frames);
    EXPECT_EQ(repeated.end.final.stateHash, ride.end.final.stateHash);

    // The bot's first key in level 2 recorded a frame late: the replay's bot, riding level 2
    // as before, shows where the recording goes its own way.
    platform::ReplayFile late = ride;
    std::optional<std::size_t> moved;
    for (std::size_t i = *second + 1; i + 1 < late.frames.size() && !moved; ++i) {
        auto& events = late.frames[i].events;
        for (std::size_t k = 0; k < events.size(); ++k) {
            if (events[k].kind == platform::InputEvent::Kind::Key) {
                late.frames[i + 1].events.insert(late.frames[i + 1].events.begin(), events[k]);
                events.erase(events.begin() + long(k));
                moved = i;
                break;
            }
        }
    }
    ASSERT_TRUE(moved) << "the bot rides level 2 with keys";
    const fs::path lateFile = folder / "late.mpreplay";
    ASSERT_TRUE(late.write(lateFile, error)) << error;
    replay = test::runGame("--headless --replay " + test::quoted(lateFile) + " --data-dir " +
                           test::quoted(folder / "data"));
    EXPECT_EQ(replay.code, 1) << replay.output;
    EXPECT_EQ(lastLine(replay.output)
                  .rfind("replay: frame " + std::to_string(*moved + 1) + ": the input differs", 0),
              0u)
        << replay.output;
}
