// Play scripts against fixture scenes, in process.
#include <gtest/gtest.h>

#include <sstream>

#include "helpers/Recorder.h"
#include "helpers/TestEngine.h"
#include "platform/script/ScriptRunner.h"
#include "platform/store/Prefs.h"

namespace {

// The exit code is 0 when the script passed, 1 when expectations failed and 2 when a line stopped
// it.
struct Result {
    int code;
    std::string output;
};

Result run(test::TestEngine& e, const std::string& text) {
    std::ostringstream out;
    // A new runner for each call, on the caller's engine: scenes, prefs and time carry over from
    // one call to the next, runner settings do not.
    platform::ScriptRunner runner(*e, out);
    // Elements of a braced list are evaluated left to right, so the output is read after the
    // script has run. The name given here is the prefix of the messages, as in "t.txt:2:".
    return {runner.runText(text, "t.txt"), out.str()};
}

}  // namespace

// Most commands are followed by an expectation that reads their effect back, so a command that did
// nothing would fail the script. The damage of 30 is compared both as equal to 30 and as above
// 29.5, and the scene is matched by name and by index.
TEST(ScriptRunner, CommandsDriveTheGameAndExpectationsReadItBack) {
    test::TestEngine e;
    Result r = run(e,
                   "# a comment line\n"
                   "scene lifecycle\n"
                   "set A Recorder.label \"first one\"  # a comment after a command\n"
                   "expect field A Recorder.label == \"first one\"\n"
                   "call A Recorder.Say hello\n"
                   "send A ApplyDamage 30\n"
                   "expect field A Recorder.damage == 30\n"
                   "expect field A Recorder.damage > 29.5\n"
                   "set A Recorder.other A/Child\n"
                   "expect field A Recorder.other == A/Child\n"
                   "pref CashPref 1500\n"
                   "expect pref CashPref >= 1500\n"
                   "expect active A/Child\n"
                   "expect inactive Sleeper\n"
                   "wait 0.5\n"
                   "frames 2\n"
                   "key Escape\n"
                   "hold Up 0.1\n"
                   "expect log \"Say hello\"\n"
                   "expect scene lifecycle\n"
                   "expect scene 0\n"
                   "scene second\n"
                   "expect scene second\n");
    EXPECT_EQ(r.code, 0) << r.output;
    // Read from the engine directly, so the result does not rest on the script's own expectations;
    // the pref must also have outlived the change to the second scene.
    EXPECT_EQ(e->prefs().getInt("CashPref"), 1500);
    EXPECT_EQ(e->scenes().currentName(), "second");
}

TEST(ScriptRunner, FailedExpectationsAreAllReportedWithWhatWasSeen) {
    test::TestEngine e;
    Result r = run(e,
                   "scene lifecycle\n"
                   "expect pref CashPref == 7\n"
                   "expect active Sleeper\n"
                   "expect field A Recorder.label != A1\n"
                   "expect scene second\n"
                   "expect field Nobody Recorder.label == x\n");
    EXPECT_EQ(r.code, 1);
    for (const char* line : {"t.txt:2: expect pref CashPref == 7: saw 0",
                             "t.txt:3: expect active Sleeper: saw inactive",
                             "t.txt:4: expect field A Recorder.label != A1: saw A1",
                             "t.txt:5: expect scene second: saw scene lifecycle",
                             "t.txt:6: expect field Nobody Recorder.label == x: saw no object"}) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
}

TEST(ScriptRunner, BrokenLinesStopTheScript) {
    struct Case {
        const char* script;
        const char* says;
    };
    const Case cases[] = {
        {"wiat 3\n", "t.txt:1: unknown command \"wiat\""},
        {"expect nothing 3\n", "t.txt:1: unknown expectation \"nothing\""},
        {"expect log \"open\n", "t.txt:1: unterminated quote"},
        {"scene nowhere\n", "no scene named \"nowhere\""},
        {"scene lifecycle\ncall Nobody Recorder.Ping\n",
         "t.txt:2: call Nobody Recorder.Ping: no object"},
        {"scene lifecycle\ncall A Recorder.Nope\n", "Recorder has no operation \"Nope\""},
        {"scene lifecycle\ncall A Recorder.ApplyDamage lots\n", "expects a float, got \"lots\""},
        {"scene lifecycle\nset A Recorder.damage soft\n", "Recorder.damage expects a float"},
        {"scene lifecycle\nsend A/Child Nope 1\n", "reached no component"},
        {"set-static Nobody.value 1\n", "no static value \"Nobody.value\""},
        {"wait soon\n", "wait needs a number of seconds"},
        {"key Hyper\n", "unknown key \"Hyper\""},
        {"pref CashPref 1.5\n", "prefs hold whole numbers"},
        {"expect pref CashPref ~= 3\n", "unknown comparison"},
    };
    for (const Case& c : cases) {
        // A fresh engine for each row, so a scene loaded by one script cannot change what the next
        // one meets.
        test::TestEngine e;
        Result r = run(e, c.script);
        EXPECT_EQ(r.code, 2) << c.script;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.script << "\n" << r.output;
    }
}

// With the time scale at 0 game time stands still, so a wait counted in it would not end. The
// script must use up two unscaled seconds while scaled time stays at 0.
TEST(ScriptRunner, WaitCountsRealSecondsEvenWhilePaused) {
    test::TestEngine e;
    e.load("lifecycle");
    e->time().setTimeScale(0);
    double before = e->time().unscaledTimeAsDouble();
    Result r = run(e, "wait 2\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_NEAR(e->time().unscaledTimeAsDouble() - before, 2.0, 1e-6);
    EXPECT_EQ(e->time().time(), 0.0f);
}

// Found by fuzzing the runner: a script may wait up to an hour, so a tool running scripts it did
// not write gives them a budget of frames; `echo` tells a watching tool how far a script got.
TEST(ScriptRunner, AFrameBudgetStopsALongScriptAndEchoPrintsAtOnce) {
    test::TestEngine e;
    std::ostringstream out;
    platform::ScriptRunner runner(*e, out);
    runner.setFrameBudget(120);
    EXPECT_EQ(runner.runText("echo started here\nframes 100\nwait 1\n", "t.txt"), 2);
    // Searching backwards from position 0 can only match at the start, so this asks for the echoed
    // text to come before anything else.
    EXPECT_EQ(out.str().rfind("started here\n", 0), 0u) << out.str();
    EXPECT_NE(out.str().find("t.txt:3: wait 1: the script would run past its budget of 120"),
              std::string::npos)
        << out.str();
    // The wait is turned down before it runs, not cut off at frame 120: the count stays near the
    // 100 frames already played.
    EXPECT_LE(e->time().frameCount(), 101u);
    out.str("");
    // A script of exactly 120 frames still fits, and the 100 frames of the run before are not held
    // against it.
    EXPECT_EQ(runner.runText("frames 120\n", "t.txt"), 0) << out.str();
}

TEST(ScriptRunner, AStarStandsForTheOneActiveObjectWithThatComponent) {
    test::TestEngine e;
    e.load("lifecycle");
    // Added to one object only, so the star has a single match. The script's last line reads the
    // value by path, which proves that the star reached this very object.
    e->world().findPath("A/Child")->addComponent<test::DamageTaker>();
    Result ok = run(e,
                    "call * DamageTaker.ApplyDamage 5\n"
                    "expect field * DamageTaker.taken == 5\n"
                    "set * DamageTaker.taken 2\n"
                    "expect field A/Child DamageTaker.taken == 2\n");
    EXPECT_EQ(ok.code, 0) << ok.output;

    struct Case {
        const char* line;
        const char* says;
    };
    for (const Case& c :
         {Case{"call * Recorder.Say hi",
               "* stands for the one active object carrying Recorder, and there are 2 (\"A\", "
               "\"A/Child\"); name one by its path"},
          Case{"expect field * Recorder.label == R", "and there are 2"},
          Case{"set * Recorder.label x", "and there are 2"},
          Case{"call * AdService.SkipCurrentAd", "carrying AdService, and there is none"}}) {
        Result r = run(e, std::string(c.line) + "\n");
        // A star that matches two objects or none is a broken line and gives code 2, even inside
        // an expectation, where a mere mismatch would give 1.
        EXPECT_EQ(r.code, 2) << c.line << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
}
