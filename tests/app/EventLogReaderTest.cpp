// Reading back EventLog.txt: the lines Logger writes, and what a damaged file still gives.
#include "app/EventLogReader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "helpers/TestEngine.h"

using game::EventLogReader;

// The time is whatever text stands between the brackets, in either date form, and a trailing \r is
// cut from the name. The opening bracket, a class name without spaces and the " - " after it are
// all required; each refused row breaks one of these.
TEST(EventLogReader, TakesApartTheLinesTheLoggerWrites) {
    struct Case {
        const char* text;
        bool isEvent;
        const char* time;
        const char* name;
    };
    const Case cases[] = {
        {"[05/01/24 12:34:56]CustomEvent - GamePlay_Level_3_Started", true, "05/01/24 12:34:56",
         "GamePlay_Level_3_Started"},
        {"[2024-05-01 12:34:56]CustomEvent - ", true, "2024-05-01 12:34:56", ""},
        {"[2024-05-01 12:34:56]CustomEvent - Nivel_Ñandú\r", true, "2024-05-01 12:34:56",
         "Nivel_Ñandú"},
        {"2024-05-01 CustomEvent - Event", false, "", ""},
        {"[2024-05-01]CustomEvent Event", false, "", ""},
        {"[2024-05-01] - Event", false, "", ""},
        {"[2024-05-01]Custom Event - Event", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto line = EventLogReader::parseLine(c.text, 7);
        ASSERT_EQ(line.has_value(), c.isEvent);
        if (line) {
            EXPECT_EQ(line->number, 7);
            EXPECT_EQ(line->time, c.time);
            EXPECT_EQ(line->className, "CustomEvent");
            EXPECT_EQ(line->name, c.name);
        }
    }
    // The length 20 is spelled out because a view made from the literal alone would stop at the
    // NUL, after 18 bytes, and read as a good event named A.
    EXPECT_FALSE(EventLogReader::parseLine(std::string_view("[x]CustomEvent - A\0B", 20), 1))
        << "a line with a NUL byte is damage, not an event";
}

TEST(EventLogReader, ADamagedLogGivesTheLinesThatReadAndNamesTheRest) {
    test::TempDir data;
    {
        // The stream closes with this block, so the whole text is on disk before read() opens the
        // file.
        std::ofstream out(data / "EventLog.txt", std::ios::binary);
        out << "[t1]CustomEvent - GamePlay_Screen_Opened\n"
            << "garbage\n"
            << "\n"
            << std::string("\0\0\0\0", 4) << "\n"
            << "[t2]CustomEvent - Bad\xFF\xFE\n"
            << "[t3]CustomEvent - MainMenu_Screen_Opened";  // the last line lost its break
    }
    const auto c = EventLogReader::read(data.path());
    EXPECT_TRUE(c.found);
    ASSERT_EQ(c.lines.size(), 3u);
    EXPECT_EQ(c.lines[0].name, "GamePlay_Screen_Opened");
    EXPECT_EQ(c.lines[2].name, "MainMenu_Screen_Opened");
    EXPECT_EQ(c.lines[2].number, 6);
    ASSERT_EQ(c.problems.size(), 2u);
    const std::string file = (data / "EventLog.txt").string();
    EXPECT_EQ(c.problems[0], file + ": lines 2 and 4 are not event lines; they are left out");
    EXPECT_EQ(c.problems[1],
              file + ": line 5 holds bytes that are not UTF-8 text; they show as \xEF\xBF\xBD");
}

TEST(EventLogReader, AMissingLogIsNoProblemAndAFolderInItsPlaceIsOne) {
    test::TempDir data;
    auto none = EventLogReader::read(data.path());
    EXPECT_FALSE(none.found);
    EXPECT_TRUE(none.problems.empty());
    std::filesystem::create_directory(data / "EventLog.txt");
    auto folder = EventLogReader::read(data.path());
    // Here found means that something stands at the path, not that it could be read.
    EXPECT_TRUE(folder.found);
    ASSERT_EQ(folder.problems.size(), 1u);
    EXPECT_NE(folder.problems[0].find("is not a file"), std::string::npos);
}
