// `moto-pursuit --report`: the page is written, the data folder is only read, and bad paths end
// with one line and exit code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/ReportTestSupport.h"
#include "helpers/TestEngine.h"
#include "platform/analytics/AnalyticsSink.h"

namespace fs = std::filesystem;
using test::quoted;
using test::runGame;

namespace {

// The data folder gets both inputs of the report: a sink database with three events and a text log
// with one. The sink handle is local, so it has gone out of scope before a test takes its first
// look at the folder.
void fillData(const fs::path& data) {
    auto sink = platform::AnalyticsSink::open(data);
    sink->write("mobile", "login", "{}", "");
    sink->write("engine", "LevelPlayed", "{\"level\":1}", "level1");
    sink->write("engine", "LevelComplete", "{\"level\":1}", "level1");
    // The unnamed stream closes at the end of this statement, so the log line is on disk before
    // the game is started.
    std::ofstream(data / "EventLog.txt")
        << "[2024-05-01 08:00:00]CustomEvent - GamePlay_Level_1_Started\n";
}

}  // namespace

TEST(ReportCommand, WritesOnePageAndLeavesTheDataFolderAsItWas) {
    test::TempDir data;
    test::TempDir out;
    fillData(data.path());
    // The snapshot has to come after fillData and before the run. The page goes to a second
    // temporary folder, since a new file in the data folder would itself change the state compared
    // below.
    const std::string before = test::folderState(data.path());
    const fs::path page = out / "report.html";
    test::CommandRun r = runGame("--report " + quoted(page) + " --data-dir " + quoted(data.path()));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(test::folderState(data.path()), before);
    EXPECT_NE(r.output.find("wrote the analytics report"), std::string::npos) << r.output;
    const std::string html = test::readFile(page);
    // Searching backwards from position 0 can only match at the very start, so anything printed
    // before the doctype gives npos and fails.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
    // The one LevelComplete row for level 1 makes a "won" bar of 1.
    EXPECT_EQ(test::barValue(html, "level-outcomes", "won", "1"), "1");
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
}

TEST(ReportCommand, BadPathsEndWithOneClearLineAndCodeTwo) {
    test::TempDir data;
    fillData(data.path());
    // One of the cases names the database itself as the page to write, so its bytes are kept here
    // and compared after all the runs.
    const std::string sinkBefore = test::readFile(data / "analytics.db");
    const std::string dir = " --data-dir " + quoted(data.path());
    struct Case {
        std::string args;
        std::string says;
    };
    // Each case pairs the arguments with a fragment the message must contain. The fragment is
    // short where only part of the message matters: the /proc case leaves the system's reason
    // open.
    const Case cases[] = {
        {"--report /no/such/folder/report.html" + dir,
         "cannot write the report to /no/such/folder/report.html: No such file or directory"},
        {"--report " + quoted(data / "EventLog.txt" / "report.html") + dir, "Not a directory"},
        {"--report /proc/moto-pursuit-report.html" + dir, "cannot write the report to"},
        {"--report " + quoted(data.path()) + dir, "it is a folder"},
        {"--report " + quoted(data / "analytics.db") + dir,
         "which the game keeps in its data folder"},
        {"--report r.html --data-dir " + quoted(data / "missing"), "there is no data folder"},
        {"--report r.html --data-dir " + quoted(data / "EventLog.txt"), "is not a folder"},
        {"--report r.html --script x.txt" + dir, "--report only writes the report"},
        {"--report", "--report needs a value"},
    };
    for (const Case& c : cases) {
        test::CommandRun r = runGame(c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    EXPECT_EQ(test::readFile(data / "analytics.db"), sinkBefore);
    // The name is relative, so this looks in the test's own working directory. The cases that pass
    // r.html must be refused before a page is created.
    EXPECT_FALSE(fs::exists("r.html"));
}

TEST(ReportCommand, ADamagedSinkAndLogStillGiveAPageThatNamesThem) {
    test::TempDir data;
    test::TempDir out;
    std::ofstream(data / "analytics.db") << std::string(4096, '#');
    std::ofstream(data / "EventLog.txt") << "[t]CustomEvent - GamePlay_Screen_Opened\nnoise\n";
    const fs::path page = out / "report.html";
    test::CommandRun r = runGame("--report " + quoted(page) + " --data-dir " + quoted(data.path()));
    // Unreadable contents are reported but still end with code 0, unlike the bad paths above,
    // which end with 2.
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("moto-pursuit: report: " + (data / "analytics.db").string() +
                            " is not an analytics sink: it is not a database"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("line 2 is not an event line"), std::string::npos) << r.output;
    const std::string html = test::readFile(page);
    EXPECT_NE(html.find("What could not be read"), std::string::npos);
    EXPECT_NE(html.find("is not an analytics sink"), std::string::npos);
    EXPECT_NE(html.find("GamePlay_Screen_Opened"), std::string::npos) << "the log still counts";
}

TEST(ReportCommand, HelpNamesTheFlag) {
    test::CommandRun r = runGame("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.output.find("--report FILE"), std::string::npos) << r.output;
}
