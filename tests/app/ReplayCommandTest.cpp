// `--record` and `--replay` as a player or a checking script meets them: a recorded ride (with
// a level won, the next level reached through the loading screen, and a restart)
// replays to the same state without touching the player's progress; a damaged, cut short,
// foreign or tampered file is refused or shows where it goes its own way.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"
#include "platform/replay/ReplayFile.h"

namespace {

namespace fs = std::filesystem;

std::string rideScript() {
    return std::string(MP_SOURCE_DIR) + "/tests/app/replay/ride_level1.txt";
}

// Records the level ride into `folder`/ride.mpreplay with its own data folder.
fs::path recordRide(const test::TempDir& folder) {
    fs::path file = folder / "ride.mpreplay";
    test::CommandRun r = test::runGame("--headless --script " + rideScript() + " --data-dir " +
                                       (folder / "data").string() + " --record " + file.string());
    EXPECT_EQ(r.code, 0) << r.output;
    return file;
}

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string lastLine(const std::string& output) {
    std::string s = output;
    while (!s.empty() && s.back() == '\n') {
        s.pop_back();
    }
    return s.substr(s.rfind('\n') == std::string::npos ? 0 : s.rfind('\n') + 1);
}

}  // namespace

TEST(ReplayCommand, ARecordedRideReplaysToTheSameStateAndLeavesProgressAlone) {
    test::TempDir folder;
    fs::path file = recordRide(folder);
    const auto size = fs::file_size(file);
    // The ride itself costs some tens of bytes a second; what weighs is the first checkpoint of
    // each scene it enters (a few bytes for each of a level's some 1,800 objects, about 25 KB
    // a level), and the ride enters three levels and the cut-scene.
    EXPECT_LT(size, 120u * 1024) << "a ride of some seconds is the scenes' digests and a few "
                                    "kilobytes";

    // Replaying on the player's own data folder changes nothing in it.
    const fs::path data = folder / "data";
    const std::string prefsBefore = fileText(data / "prefs.db");
    const std::string eventsBefore = fileText(data / "EventLog.txt");
    test::CommandRun r =
        test::runGame("--headless --replay " + file.string() + " --data-dir " + data.string());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("replay: " + file.string() + " matches: "), std::string::npos)
        << r.output;
    EXPECT_EQ(fileText(data / "prefs.db"), prefsBefore);
    EXPECT_EQ(fileText(data / "EventLog.txt"), eventsBefore);
}

TEST(ReplayCommand, DamagedCutShortAndForeignFilesAreRefusedWithOneLine) {
    test::TempDir folder;
    fs::path file = recordRide(folder);
    std::string bytes = fileText(file);
    auto write = [&](const std::string& name, const std::string& content) {
        fs::path p = folder.path() / name;
        std::ofstream(p, std::ios::binary) << content;
        return p;
    };
    std::string flipped = bytes;
    flipped[flipped.size() / 2] ^= 0x10;
    platform::ReplayFile parsed;
    std::string error;
    ASSERT_TRUE(platform::ReplayFile::read(file, parsed, error)) << error;
    platform::ReplayFile otherBuild = parsed;
    otherBuild.header.buildBinary ^= 1;
    otherBuild.header.buildLabel = "moto-pursuit 0123456789ab";
    ASSERT_TRUE(otherBuild.write(folder / "other-build.mpreplay", error)) << error;

    // Other content: the game's content with one scene file changed.
    const fs::path content = folder / "content";
    fs::copy(fs::path(MP_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    std::ofstream(content / "scenes" / "level1.json", std::ios::app) << "\n";

    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {write("flipped.mpreplay", flipped).string(), "is damaged: the frames after frame"},
        {write("cut.mpreplay", bytes.substr(0, bytes.size() - 20)).string(),
         ": the recording was cut short"},
        {write("empty.mpreplay", "").string(), "is not a replay file"},
        {(folder / "missing.mpreplay").string(), "cannot read"},
        {(folder / "other-build.mpreplay").string(),
         "is refused: it was recorded by another build (moto-pursuit 0123456789ab"},
        {file.string() + " --content " + content.string(),
         "is refused: it was recorded on other content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        test::CommandRun r = test::runGame("--headless --replay " + c.args);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_EQ(lastLine(r.output).rfind("replay: ", 0), 0u) << r.output;
        EXPECT_NE(lastLine(r.output).find(c.says), std::string::npos) << r.output;
    }
}

TEST(ReplayCommand, ATamperedRecordingShowsTheFrameWhereItGoesItsOwnWay) {
    test::TempDir folder;
    fs::path file = recordRide(folder);
    platform::ReplayFile ride;
    std::string error;
    ASSERT_TRUE(platform::ReplayFile::read(file, ride, error)) << error;

    // The script holds Up for two seconds; the recording now says it was let go a frame late.
    platform::ReplayFile lateKey = ride;
    std::size_t released = 0;
    for (std::size_t i = 0; i < lateKey.frames.size() && released == 0; ++i) {
        for (std::size_t k = 0; k < lateKey.frames[i].events.size(); ++k) {
            const platform::InputEvent e = lateKey.frames[i].events[k];
            if (e.kind == platform::InputEvent::Kind::Key && e.key == platform::Key::Up &&
                !e.down) {
                lateKey.frames[i].events.erase(lateKey.frames[i].events.begin() + long(k));
                lateKey.frames[i + 1].events.insert(lateKey.frames[i + 1].events.begin(), e);
                released = i + 1;
                break;
            }
        }
    }
    ASSERT_GT(released, 0u);
    ASSERT_TRUE(lateKey.write(folder / "late.mpreplay", error)) << error;
    test::CommandRun r =
        test::runGame("--headless --replay " + (folder / "late.mpreplay").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_EQ(lastLine(r.output), "replay: frame " + std::to_string(released) +
                                      ": the input differs: the recording has nothing more, the "
                                      "replay key Up up")
        << r.output;

    // A recording of play without a script, started with less cash than the header now says:
    // the coins shown differ from the first frame on.
    fs::path played = folder / "played.mpreplay";
    r = test::runGame("--headless --scene level1 --frames 120 --data-dir " +
                      (folder / "data").string() + " --record " + played.string());
    ASSERT_EQ(r.code, 0) << r.output;
    platform::ReplayFile richer;
    ASSERT_TRUE(platform::ReplayFile::read(played, richer, error)) << error;
    bool found = false;
    for (auto& [key, value] : richer.header.prefs) {
        if (key == "CashPref") {
            value += 5;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(richer.write(folder / "richer.mpreplay", error)) << error;
    r = test::runGame("--headless --replay " + (folder / "richer.mpreplay").string());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_EQ(lastLine(r.output), "replay: frame 1: a prefs value differs") << r.output;
    r = test::runGame("--headless --replay " + played.string());
    EXPECT_EQ(r.code, 0) << r.output;
}

TEST(ReplayCommand, FlagsThatDoNotGoWithAReplayAreRefused) {
    test::TempDir folder;
    struct Case {
        std::string args;
        std::string says;
    };
    const Case cases[] = {
        {"--replay", "--replay needs a value"},
        {"--record", "--record needs a value"},
        {"--replay x.mpreplay --script y.txt", "--replay plays a recording from its own start"},
        {"--replay x.mpreplay --record y.mpreplay", "drop --script, --scene, --record"},
        {"--headless --frames 1 --record /proc/no-such-dir/x.mpreplay --data-dir " +
             folder.path().string(),
         "cannot write the replay file /proc/no-such-dir/x.mpreplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        test::CommandRun r = test::runGame(c.args);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    test::CommandRun help = test::runGame("--help");
    EXPECT_NE(help.output.find("--record FILE"), std::string::npos);
    EXPECT_NE(help.output.find("--replay FILE"), std::string::npos);
    EXPECT_NE(help.output.find("F11"), std::string::npos);
}
