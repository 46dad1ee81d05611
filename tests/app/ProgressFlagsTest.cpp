// --export-progress and --import-progress as a player moving their progress would use them: an
// export holds every key; an import takes a good file whole and a bad one not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"
#include "platform/store/Prefs.h"

namespace {

namespace fs = std::filesystem;

// Binary mode returns the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a missing export shows up as a failed search in the test.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `values` is the inside of a JSON object and goes in unescaped, so a case can pass broken or
// repeated entries. The wrapper puts 61 characters before it on the same line, so the first key
// starts at column 62.
std::string progress(const std::string& values) {
    return "{\"format\": \"moto-pursuit-progress\", \"version\": 1, \"values\": {" + values + "}}";
}

}  // namespace

TEST(ProgressFlags, ExportThenImportCarriesEveryKeyAcross) {
    test::TempDir from;
    test::TempDir to;
    {
        // The block ends this Prefs before the game runs on the same folder.
        auto prefs = platform::Prefs::open(from / "prefs.db");
        prefs->setInt("CashPref", 1500);
        prefs->setInt("LevelOpen", 7);
        prefs->setInt("Player3Buy", 1);
        // The lowest int, to test the trip through JSON at the edge of the range.
        prefs->setInt("Level1Check", -2147483648);
    }
    const fs::path file = from / "progress.json";
    test::CommandRun out =
        test::runGame("--data-dir " + from.path().string() + " --export-progress " + file.string());
    ASSERT_EQ(out.code, 0) << out.output;
    EXPECT_NE(out.output.find("exported 4 values to"), std::string::npos) << out.output;
    EXPECT_NE(readFile(file).find("\"CashPref\": 1500"), std::string::npos) << readFile(file);

    test::CommandRun in =
        test::runGame("--data-dir " + to.path().string() + " --import-progress " + file.string());
    ASSERT_EQ(in.code, 0) << in.output;
    EXPECT_NE(in.output.find("imported 4 values from"), std::string::npos) << in.output;
    auto prefs = platform::Prefs::open(to / "prefs.db");
    // The list is expected in key order, not in the order set above: Level1Check precedes
    // LevelOpen because '1' sorts before 'O'. Comparing it whole also catches an extra key.
    EXPECT_EQ(
        prefs->all(),
        (std::vector<std::pair<std::string, int>>{
            {"CashPref", 1500}, {"Level1Check", INT_MIN}, {"LevelOpen", 7}, {"Player3Buy", 1}}));
}

TEST(ProgressFlags, AnImportWithAnyBadKeyOrValueChangesNothing) {
    struct Case {
        const char* what;
        std::string text;
        const char* says;
    };
    // Expected positions are file:line:column, counted from 1. The cut-off text has 11 characters,
    // so it fails at column 12; "coins" follows 64 characters, so it is reported at 65. 1e400 is
    // too large for a double, 2147483648 is one past INT_MAX, and 300 brackets exceed the limit of
    // 256.
    const Case cases[] = {
        {"not JSON", "{\"format\": ", "p.json:1:12: syntax error"},
        {"a number beyond range", progress("\"CashPref\": 1e400"), "the number 1e400"},
        {"a fraction", progress("\"CashPref\": 1.5"),
         "p.json:1:62: the value of \"CashPref\" must be a whole number"},
        {"a value past the int range", progress("\"CashPref\": 2147483648"),
         "must be a whole number from -2147483648 to 2147483647, got 2147483648"},
        {"a bool", progress("\"CashPref\": true"), "got true"},
        {"a string", progress("\"CashPref\": \"1500\""), "got \"1500\""},
        {"a key given twice", progress("\"CashPref\": 1, \"CashPref\": 2"),
         "the key \"CashPref\" is given twice"},
        {"an empty key", progress("\"\": 1"), "a key is empty"},
        {"a control character in a key", progress("\"Cash\\u0007\": 1"),
         "holds a control character"},
        {"the wrong format", "{\"format\": \"other\", \"version\": 1, \"values\": {}}",
         "\"format\" must be \"moto-pursuit-progress\", got \"other\""},
        {"a newer version",
         "{\"format\": \"moto-pursuit-progress\", \"version\": 2, \"values\": {}}",
         "\"version\" must be 1, got 2"},
        {"an unknown key",
         "{\"format\": \"moto-pursuit-progress\", \"version\": 1, \"values\": {}, \"coins\": 5}",
         "p.json:1:65: unknown key \"coins\""},
        {"values nested too deep",
         "{\"format\": \"moto-pursuit-progress\", \"version\": 1, \"values\": " +
             std::string(300, '[') + std::string(300, ']') + "}",
         "nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir data;
        {
            auto prefs = platform::Prefs::open(data / "prefs.db");
            // Each case must leave exactly this entry. No case gives CashPref the value 42, so a
            // partial import, such as the first of the two repeated keys, would show.
            prefs->setInt("CashPref", 42);
        }
        // The expected positions begin with this file name.
        const fs::path file = data / "p.json";
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the game reads it.
        std::ofstream(file, std::ios::binary) << c.text;
        test::CommandRun r = test::runGame("--data-dir " + data.path().string() +
                                           " --import-progress " + file.string());
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("(nothing was changed)"), std::string::npos) << r.output;
        // A single newline means the reason and the assurance that nothing changed share one line.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        auto prefs = platform::Prefs::open(data / "prefs.db");
        EXPECT_EQ(prefs->all(), (std::vector<std::pair<std::string, int>>{{"CashPref", 42}}));
    }
}

TEST(ProgressFlags, WhatCannotBeReadOrWrittenIsNamed) {
    test::TempDir data;
    fs::create_directories(data / "folder");
    struct Case {
        std::string args;
        const char* says;
    };
    // /dev/zero never ends, so an import has to refuse it by its kind, before trying to read it
    // whole.
    const Case cases[] = {
        {"--import-progress " + (data / "folder").string(), "it is a folder, not a file"},
        {"--import-progress " + (data / "none.json").string(), "no such file"},
        {"--import-progress /dev/zero", "it is not a regular file"},
        {"--export-progress " + (data / "folder").string(), "it is a folder, not a file"},
        {"--export-progress /dev/null", "it is not a regular file"},
        {"--export-progress /no/such/folder/p.json", "cannot write beside it"},
        {"--export-progress a.json --import-progress b.json", "go one at a time"},
    };
    for (const Case& c : cases) {
        test::CommandRun r = test::runGame("--data-dir " + data.path().string() + " " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
    // An export that put a new file in its target's place would leave a regular file here.
    EXPECT_TRUE(fs::exists("/dev/null") && !fs::is_regular_file("/dev/null"));
}
