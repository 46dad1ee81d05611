// The moto-pursuit binary as a user or a checking script meets it: flags, exit codes, scripts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"

namespace {

// Runs the game binary with `args` (already quoted for the shell) with no display, so that it
// never opens a window, and collects its output.
test::CommandRun game(const std::string& args) {
    return test::runGame(args, "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
}

std::string fixtureArgs(const test::TempDir& data) {
    return std::string("--content ") + MP_TEST_SCENES + " --data-dir " + data.path().string();
}

}  // namespace

TEST(App, FlagsAndExitCodes) {
    test::TempDir data;
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"--help", 0, "--script FILE"},
        {"--bogus", 2, "unknown option \"--bogus\""},
        {"--frames", 2, "--frames needs a value"},
        {"--frames ten", 2, "--frames needs a whole number"},
        {"--size 12", 2, "--size expects WIDTHxHEIGHT"},
        {"--quality", 2, "--quality needs a value"},
        {"--quality potato --scene plain " + fixtureArgs(data), 2,
         "moto-pursuit: --quality needs one of auto, low, medium, high, ultra, got \"potato\"\n"},
        {"--quality LOW --headless --frames 1 --scene plain " + fixtureArgs(data), 0, ""},
        {"--script /no/such/file", 2, "cannot read the script"},
        {"--content /no/such/folder", 2, "no game content"},
        {"--headless --frames 2 --data-dir /proc/no-such-dir", 2, "cannot create the data folder"},
        {"--headless --frames 3 --scene plain " + fixtureArgs(data), 0, ""},
        {"--headless --frames 1 --scene nowhere " + fixtureArgs(data), 2, "no scene named"},
        {"--script s.txt --screenshot shot.png", 2, "--screenshot cannot be used with --script"},
        // Window play with no display anywhere: one line, before anything starts.
        {"--scene plain " + fixtureArgs(data), 2, "no display to show the game on"},
        {"--export-progress a.json --import-progress b.json", 2, "go one at a time"},
        // Watching a replay is window play too.
        {"--replay x.mpreplay " + fixtureArgs(data), 2, "no display to show the game on"},
        // The progress commands touch the store alone; a run or a report beside them is refused.
        {"--export-progress a.json --scene plain", 2, "only move the progress"},
        {"--import-progress a.json --replay x.mpreplay", 2, "only move the progress"},
        {"--report r.html --export-progress a.json", 2, "only move the progress"},
    };
    for (const Case& c : cases) {
        test::CommandRun r = game(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(App, ScriptExitCodes) {
    test::TempDir data;
    auto script = [&](const std::string& name, const std::string& text) {
        std::string file = (data.path() / name).string();
        std::ofstream(file) << text;
        return game("--script " + file + " --scene plain " + fixtureArgs(data));
    };
    test::CommandRun pass =
        script("pass.txt", "wait 0.1\nexpect scene plain\nexpect active Ground\n");
    EXPECT_EQ(pass.code, 0) << pass.output;
    test::CommandRun fail =
        script("fail.txt", "expect inactive Ground\nexpect pref CashPref == 1\n");
    EXPECT_EQ(fail.code, 1) << fail.output;
    EXPECT_NE(fail.output.find("fail.txt:1: expect inactive Ground: saw active"), std::string::npos)
        << fail.output;
    EXPECT_NE(fail.output.find("fail.txt:2: expect pref CashPref == 1: saw 0"), std::string::npos)
        << fail.output;
    test::CommandRun typo = script("typo.txt", "wiat 3\n");
    EXPECT_EQ(typo.code, 2);
    EXPECT_NE(typo.output.find("typo.txt:1: unknown command \"wiat\""), std::string::npos);
}

TEST(App, TheSoundLibrarysOwnMessagesStayOffThePlayersTerminal) {
    test::TempDir data;
    // The machine's own sound device, whatever it is (none in CI): only the game's line about it.
    const test::CommandRun r = test::runCommand(
        std::string("env -u SDL_AUDIODRIVER -u DISPLAY -u WAYLAND_DISPLAY ") + MP_GAME_BINARY +
        " --frames 2 --scene plain " + fixtureArgs(data) + " 2>&1");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("XDG_RUNTIME_DIR"), std::string::npos) << r.output;
}
