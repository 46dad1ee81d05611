// Reading the analytics sink back from outside the game: every event, also those still in the
// -wal file of a running game, and damaged files named but never repaired, moved or written.
#include "platform/analytics/AnalyticsSinkReader.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/analytics/AnalyticsSink.h"

namespace fs = std::filesystem;
using platform::AnalyticsSink;
using platform::AnalyticsSinkReader;

namespace {

// Binary, so that every byte counts in a comparison. An empty file inserts nothing and sets the
// string stream's fail bit, but str() still returns an empty string.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every entry of the folder with the bytes of each file: equal before and after means untouched.
std::vector<std::string> stateOf(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        // A file "a" holding "xy" becomes "a=xy" and a folder "b" becomes "b/", so a new, missing,
        // renamed or changed entry alters the list.
        out.push_back(e.path().filename().string() +
                      (e.is_regular_file() ? "=" + bytesOf(e) : "/"));
    }
    // Directory iteration has no fixed order; without sorting, two equal states could compare as
    // different.
    std::sort(out.begin(), out.end());
    return out;
}

void runSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

// A sink file with `count` events, closed again.
void writeEvents(const fs::path& folder, int count) {
    // The sink lives until this function returns, so the file is closed before a caller cuts or
    // overwrites it.
    auto sink = AnalyticsSink::open(folder);
    ASSERT_TRUE(sink->persistent());
    for (int i = 0; i < count; ++i) {
        // The filler gives each event over 200 bytes. With 400 events the file exceeds 80,000
        // bytes, so damage at its middle falls among stored events and not past the end.
        sink->write("mobile", "Event_" + std::to_string(i),
                    "{\"note\":\"" + std::string(200, 'n') + "\"}", "");
    }
}

// Points the process's temporary folder somewhere the test can watch, for one test.
class TempFolderOverride {
public:
    explicit TempFolderOverride(const fs::path& folder) {
        // The old value is copied into a string first, because the pointer from getenv may no
        // longer be valid after setenv.
        if (const char* old = std::getenv("TMPDIR")) {
            old_ = old;
        }
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TempFolderOverride() {
        // No stored value means the variable was not set before. It is then removed, since a
        // variable set to nothing is not the same as one that is absent.
        if (old_) {
            setenv("TMPDIR", old_->c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> old_;
};

}  // namespace

TEST(AnalyticsSinkReader, ReadsEveryEventOfAClosedSinkAndChangesNothing) {
    test::TempDir data;
    {
        // The inner block closes the sink before the snapshot is taken, so no events are left in a
        // WAL and readUnsavedEvents has to be false.
        auto sink = AnalyticsSink::open(data.path());
        sink->write("mobile", "login", "{}", "");
        sink->write("engine", "LevelPlayed", "{\"level\":3}", "level1");
        sink->write("mobile", "GamePlay_Level_3_Started", "{}", "Gameplay");
    }
    const auto before = stateOf(data.path());
    const AnalyticsSinkReader::Contents c = AnalyticsSinkReader::read(data.path());
    EXPECT_EQ(stateOf(data.path()), before);
    EXPECT_TRUE(c.found);
    EXPECT_FALSE(c.readUnsavedEvents);
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    ASSERT_EQ(c.rows.size(), 3u);
    EXPECT_EQ(c.rows[1].source, "engine");
    EXPECT_EQ(c.rows[1].name, "LevelPlayed");
    EXPECT_EQ(c.rows[1].params, "{\"level\":3}");
    EXPECT_EQ(c.rows[1].screen, "level1");
    EXPECT_EQ(c.rows[0].screen, "");
    // The form 2024-01-31T12:34:56.789Z has 24 characters: 10 for the date, the T, 12 for the time
    // with milliseconds, and the Z.
    EXPECT_EQ(c.rows[2].time.size(), 24u) << c.rows[2].time;
    EXPECT_EQ(c.file, fs::absolute(data / "analytics.db"));
}

TEST(AnalyticsSinkReader, ReadsTheEventsARunningGameStillHoldsInItsWal) {
    test::TempDir data;
    test::TempDir temp;
    // Declared after the folder it points to, so it is destroyed first and TMPDIR is restored
    // before that folder goes.
    TempFolderOverride watched(temp.path());
    // Stays open to the end of the test and plays the running game; closing it would move the
    // events out of the WAL.
    auto sink = AnalyticsSink::open(data.path());
    sink->write("mobile", "login", "{}", "");
    sink->write("mobile", "MainMenu_Screen_Opened", "{}", "");
    ASSERT_GT(fs::file_size(data / "analytics.db-wal"), 0u) << "the events wait in the WAL";

    const auto before = stateOf(data.path());
    const AnalyticsSinkReader::Contents c = AnalyticsSinkReader::read(data.path());
    EXPECT_EQ(stateOf(data.path()), before) << "nothing in the data folder changed";
    EXPECT_TRUE(fs::is_empty(temp.path())) << "the private copy is gone again";
    EXPECT_TRUE(c.problems.empty()) << c.problems.front();
    EXPECT_TRUE(c.readUnsavedEvents);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.rows[1].name, "MainMenu_Screen_Opened");

    sink->write("mobile", "MainMenu_Exit_DLG_Opened", "{}", "");
    // An event that could not be written would be waiting in memory, so zero shows that the write
    // went through.
    EXPECT_EQ(sink->waiting(), 0u) << "the game still writes: the reader took no lock";
}

TEST(AnalyticsSinkReader, DamagedFilesAreNamedAndLeftExactlyAsTheyAre) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& folder)> make;
        // One match is enough. With a cut or overwritten file, the point where the reading fails
        // decides which of the messages appears.
        std::vector<std::string> saysOneOf;
    };
    const Case cases[] = {
        {"not a database",
         [](const fs::path& f) { std::ofstream(f / "analytics.db") << std::string(4096, 'x'); },
         {"is not an analytics sink: it is not a database"}},
        {"an empty file",
         [](const fs::path& f) { std::ofstream(f / "analytics.db"); },
         {"holds no table of events (it holds no tables at all)"}},
        {"another store's table",
         [](const fs::path& f) {
             runSql(f / "analytics.db", "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INT)");
         },
         {"holds no table of events (its tables: prefs)"}},
        // Names from the file are shown escaped: the line stays one plain line.
        {"a table with a line break in its name",
         [](const fs::path& f) {
             // The name holds a real line break and a byte of value 1. The expected text has a
             // backslash and n, then a backslash and x01, as visible characters.
             runSql(f / "analytics.db", "CREATE TABLE \"ev\nents\x01\"(x INT)");
         },
         {"holds no table of events (its tables: ev\\nents\\x01)"}},
        {"columns missing",
         [](const fs::path& f) {
             runSql(f / "analytics.db", "CREATE TABLE events(id INTEGER PRIMARY KEY, name TEXT)");
         },
         {"lacks the columns time, source, params, screen (it has id, name)"}},
        {"a folder in its place",
         [](const fs::path& f) { fs::create_directory(f / "analytics.db"); },
         {"is not a file"}},
        {"cut short",
         [](const fs::path& f) {
             writeEvents(f, 400);
             fs::resize_file(f / "analytics.db", fs::file_size(f / "analytics.db") / 2);
         },
         {"is damaged", "reading stopped", "cannot be read"}},
        {"scribbled over",
         [](const fs::path& f) {
             writeEvents(f, 400);
             // Opening for both reading and writing keeps the content; writing alone would empty
             // the file first. The 8192 bytes then replace a stretch from the middle on without
             // changing the length.
             std::fstream file(f / "analytics.db", std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(static_cast<std::streamoff>(fs::file_size(f / "analytics.db") / 2));
             file << std::string(8192, '\xA5');
         },
         {"is damaged", "reading stopped", "cannot be read"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir data;
        c.make(data.path());
        // Taken after the damage is done, so the comparison covers just what the reader does.
        const auto before = stateOf(data.path());
        const AnalyticsSinkReader::Contents read = AnalyticsSinkReader::read(data.path());
        EXPECT_EQ(stateOf(data.path()), before) << "not repaired, moved or written";
        EXPECT_TRUE(read.found);
        ASSERT_FALSE(read.problems.empty());
        const std::string& line = read.problems.front();
        EXPECT_EQ(line.rfind(fs::absolute(data / "analytics.db").string(), 0), 0u)
            << "the line names the file: " << line;
        EXPECT_TRUE(std::any_of(c.saysOneOf.begin(), c.saysOneOf.end(), [&](const std::string& s) {
            return line.find(s) != std::string::npos;
        })) << line;
        // The two cases that start from 400 events must lose some of them; the others never held
        // any.
        EXPECT_LT(read.rows.size(), 400u);
    }
}

// No sink is an ordinary state, reported through found and not as a problem, unlike the empty file
// above, which is found and does get a problem line.
TEST(AnalyticsSinkReader, AFolderWithoutASinkHasNoEventsAndNoProblem) {
    test::TempDir data;
    const AnalyticsSinkReader::Contents c = AnalyticsSinkReader::read(data.path());
    EXPECT_FALSE(c.found);
    EXPECT_TRUE(c.rows.empty());
    EXPECT_TRUE(c.problems.empty());
    EXPECT_TRUE(fs::is_empty(data.path())) << "reading creates no file";
}
