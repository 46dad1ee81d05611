// The mobile analytics service and the engine's own analytics over their shared SQLite sink:
// the asynchronous readiness check, ordered parameters, the collection switch, the reset, and
// what happens to a missing, unusable or damaged sink file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/analytics/AnalyticsNames.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/analytics/AnalyticsTypes.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;
using platform::AnalyticsRow;
using platform::AnalyticsService;
using platform::DependencyStatus;
using platform::EngineAnalytics;
namespace names = platform::analytics_names;

namespace {

// The captured log and AnalyticsService's two static settings belong to the process, not to an
// engine. The fixture therefore notes where the log stood when the test began and puts the
// settings back afterwards.
class AnalyticsServiceTest : public ::testing::Test {
protected:
    // Registering the types lets the readiness test find AnalyticsService.failDependencyCheck by
    // name in the TypeRegistry.
    void SetUp() override {
        platform::registerAnalyticsTypes();
        logStart_ = platform::Log::capturedTotal();
    }
    void TearDown() override {
        // These settings outlive the engine. The readiness test ends with failDependencyCheck at
        // true and the stopping test sets checkSeconds to 30; without this reset either value
        // would reach whichever test runs next in the process.
        AnalyticsService::failDependencyCheck = false;
        AnalyticsService::checkSeconds = 0.01;
    }

    // Lines since the test began that contain `text`.
    std::vector<std::string> linesWith(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& line : platform::Log::capturedSince(logStart_)) {
            // A plain, case-sensitive substring match: a line that holds the text twice still
            // counts once.
            if (line.text.find(text) != std::string::npos) {
                out.push_back(line.text);
            }
        }
        return out;
    }

    // Count of captured lines at the start of the test. Tests that loop over cases move it
    // forward, so that each case counts its own lines and not those of the case before.
    std::size_t logStart_ = 0;
};

// Binary mode keeps every byte as stored, so two results can be compared for an exact match. A
// file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs frames, giving worker threads real time, until `done` holds or five seconds pass.
bool stepUntil(platform::Engine& engine, const std::function<bool()>& done) {
    // The steady clock does not jump when the system time is changed, so the limit really is five
    // seconds of waiting.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        // The condition is tested before the deadline, so a condition that already holds returns
        // true without running a frame.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine.step();
    }
    return true;
}

// Keeps the order of the rows, so one comparison with a list of names checks count, names and
// order together.
std::vector<std::string> namesOf(const std::vector<AnalyticsRow>& rows) {
    std::vector<std::string> out;
    for (const AnalyticsRow& r : rows) {
        out.push_back(r.name);
    }
    return out;
}

// Runs one statement on a database file of the test's own, outside the sink.
void execOn(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ needs a function that returns void and leaves just this helper when it fails; the
    // calling test carries on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The message is streamed when the check fails. On success error stays null, and sqlite3_free
    // does nothing with null.
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST_F(AnalyticsServiceTest, ReadinessCheckAnswersOnTheMainThreadInALaterFrame) {
    struct Case {
        const char* failSetting;
        DependencyStatus expected;
    };
    // Each case sets the switch itself, also to false, and gets its own engine, so neither depends
    // on what the other left behind.
    for (const Case& c : {Case{"false", DependencyStatus::Available},
                          Case{"true", DependencyStatus::UnavailableOther}}) {
        SCOPED_TRACE(c.failSetting);
        test::TestEngine e;
        AnalyticsService& service = AnalyticsService::install(*e);
        EXPECT_EQ(AnalyticsService::get(), &service);
        // As a play script's set-static line does it.
        const platform::FieldDesc* fail =
            platform::TypeRegistry::instance().findStatic("AnalyticsService.failDependencyCheck");
        ASSERT_NE(fail, nullptr);
        // The codec takes a context that can look up scene objects. This setting names no object,
        // so a stub that refuses every lookup is enough.
        struct NoObjects : platform::ValueContext {
            platform::SceneObject* findObject(std::string_view, std::string& error) override {
                error = "none";
                return nullptr;
            }
        } context;
        std::string error;
        // The field is static, so its address is asked for with a null object.
        ASSERT_TRUE(fail->codec->fromText(fail->address(nullptr), c.failSetting, context, error));

        e->step();
        // The frame count when the check is requested. The callback notes the count again, and the
        // later one must be strictly greater.
        const std::uint64_t askedIn = e->time().frameCount();
        std::optional<DependencyStatus> answer;
        std::uint64_t answeredIn = 0;
        bool onMainThread = false;
        const auto mainThread = std::this_thread::get_id();
        service.checkAndFixDependenciesAsync([&](DependencyStatus status) {
            answer = status;
            answeredIn = e->time().frameCount();
            onMainThread = std::this_thread::get_id() == mainThread;
        });
        EXPECT_FALSE(answer) << "never inside the call";
        // The callback writes to locals of this loop by reference, so the test has to wait here
        // until it has run before those locals are read or go out of scope.
        ASSERT_TRUE(stepUntil(*e, [&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, c.expected);
        EXPECT_TRUE(onMainThread);
        EXPECT_GT(answeredIn, askedIn);
        EXPECT_EQ(service.dependencyStatus(), c.expected);
        EXPECT_TRUE(e.logged("ANALYTICS: readiness check: " +
                             std::string(platform::dependencyStatusName(c.expected))));
    }
}

TEST_F(AnalyticsServiceTest, ACheckStillRunningWhenTheEngineStopsNeverAnswers) {
    // Declared outside the block so that the reference held by the callback stays valid through
    // the engine's destruction and can be checked after it.
    bool answered = false;
    {
        test::TestEngine e;
        // Set before the check is started, and far longer than the single frame below, so the
        // worker is sure to be still waiting when the engine is destroyed.
        AnalyticsService::checkSeconds = 30;
        AnalyticsService::install(*e).checkAndFixDependenciesAsync(
            [&](DependencyStatus) { answered = true; });
        e->step();
    }  // the engine goes while the worker still waits: it is woken, not waited out
    EXPECT_FALSE(answered);
}

TEST_F(AnalyticsServiceTest, EventsLandInTheSinkFileWithTheirParametersInOrder) {
    test::TestEngine e;
    AnalyticsService& service = AnalyticsService::install(*e);
    ASSERT_TRUE(service.sink().persistent());
    // Setting the screen logs a screen_view event of its own, the first of the four rows below.
    // That row already carries screen 5, so the new screen is in force before its event is
    // written.
    service.setCurrentScreen("5", "Gameplay");
    service.logEvent(names::kEventLevelEnd, {{std::string(names::kParameterLevelName), "5"},
                                             {std::string(names::kParameterSuccess), 1}});
    // Not in alphabetical order, so a sorted encoding would show.
    service.logEvent("GamePlay_Level_5_Started", {{"zeta", "z"}, {"alpha", -9000000000LL}});
    service.logEvent(names::kEventLogin);

    const std::vector<AnalyticsRow> rows = service.rows("mobile");
    ASSERT_EQ(namesOf(rows), (std::vector<std::string>{"screen_view", "level_end",
                                                       "GamePlay_Level_5_Started", "login"}));
    EXPECT_EQ(rows[0].params, R"({"screen_name":"5","screen_class":"Gameplay"})");
    EXPECT_EQ(rows[1].params, R"({"level_name":"5","success":1})");
    // Minus nine billion does not fit in 32 bits, so this also shows that integers keep their full
    // 64-bit range.
    EXPECT_EQ(rows[2].params, R"({"zeta":"z","alpha":-9000000000})");
    EXPECT_EQ(rows[3].params, "{}");
    // UTC time with exactly three digits of milliseconds. regex_match must cover the whole string,
    // so trailing text would fail too.
    const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
    for (const AnalyticsRow& r : rows) {
        EXPECT_EQ(r.source, "mobile");
        EXPECT_EQ(r.screen, "5");
        EXPECT_TRUE(std::regex_match(r.time, utc)) << r.time;
        EXPECT_GT(r.id, 0);
    }
    EXPECT_TRUE(service.delivered("GamePlay_Level_5_Started"));
    // The name is compared whole: a mere prefix of a logged name does not count as delivered.
    EXPECT_FALSE(service.delivered("GamePlay_Level_5"));

    // The events are in the file itself, in a WAL journal, for another reader to see.
    sqlite3* db = nullptr;
    // A second, read-only connection opens while the service still holds the file; WAL mode lets a
    // reader work beside the writer.
    ASSERT_EQ(
        sqlite3_open_v2((e.dataDir() / "analytics.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM events WHERE source = 'mobile'", -1,
                                 &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Four, because the screen_view row counts along with the three logged events.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 4);
    // Each statement is finalized before the close, since sqlite3_close refuses with SQLITE_BUSY
    // while one is still open.
    sqlite3_finalize(stmt);
    // WAL mode is recorded in the database file, so this separate connection reports what the sink
    // chose.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST_F(AnalyticsServiceTest, EventsWhileCollectionIsOffAreDroppedAndCounted) {
    test::TestEngine e;
    AnalyticsService& service = AnalyticsService::install(*e);
    service.setAnalyticsCollectionEnabled(false);
    service.logEvent("MainMenu_Screen_Opened");
    service.logEvent(names::kEventPostScore, {{"score", 10}});
    service.setCurrentScreen("Menu", "Menu");
    // Two logged events and the screen_view that setCurrentScreen would have logged make three.
    // The screen itself is not remembered either.
    EXPECT_EQ(service.droppedEvents(), 3u);
    EXPECT_TRUE(service.rows().empty());
    EXPECT_EQ(service.currentScreen(), "");
    EXPECT_EQ(linesWith("collection is off").size(), 1u) << "one line, not one per event";

    service.setAnalyticsCollectionEnabled(true);
    service.logEvent("MainMenu_Screen_Opened");
    // Events dropped while collection was off are not kept for later, so just the new one appears;
    // the counter keeps its total of three.
    EXPECT_EQ(namesOf(service.rows()), std::vector<std::string>{"MainMenu_Screen_Opened"});
    EXPECT_EQ(service.droppedEvents(), 3u);
}

TEST_F(AnalyticsServiceTest, ResetDeletesOnlyTheMobileServicesData) {
    test::TestEngine e;
    AnalyticsService& service = AnalyticsService::install(*e);
    service.setCurrentScreen("Menu", "MainMenu");
    service.logEvent("MainMenu_Screen_Opened");
    // Engine events go to the same sink under the source "engine", which is how the reset can tell
    // them apart.
    EngineAnalytics::customEvent("LevelPlayed", {{"level", std::int64_t{3}}});

    // The reset removes the mobile rows and also clears the current screen and the record of what
    // was delivered.
    service.resetAnalyticsData();
    EXPECT_TRUE(service.rows("mobile").empty());
    EXPECT_EQ(namesOf(service.rows("engine")), std::vector<std::string>{"LevelPlayed"});
    EXPECT_EQ(service.currentScreen(), "");
    EXPECT_FALSE(service.delivered("MainMenu_Screen_Opened"));

    service.logEvent("MainMenu_Exit_DLG_Opened");
    ASSERT_EQ(service.rows("mobile").size(), 1u);
    EXPECT_EQ(service.rows("mobile")[0].screen, "") << "the screen was forgotten";
}

TEST_F(AnalyticsServiceTest, EngineEventsKeepTheirParameterOrderAndTypes) {
    test::TestEngine e;
    EngineAnalytics::customEvent("LevelComplete", {{"level", std::int64_t{3}}});
    EngineAnalytics::customEvent("LevelFailed", {{"level", std::int64_t{3}}});
    // Without a service each event gets its own line, unlike the single line while collection is
    // off. The two events are gone for good: the rows below hold one LevelComplete, from after the
    // install.
    EXPECT_EQ(linesWith("dropped: no analytics service is installed").size(), 2u);

    AnalyticsService& service = AnalyticsService::install(*e);
    // Engine events take the loaded scene's name as their screen; setCurrentScreen is not called
    // in this test.
    e.load("second");
    EngineAnalytics::customEvent(
        "LevelComplete",
        {{"level", std::int64_t{3}}, {"time", 12.5}, {"won", true}, {"by", std::string("rider")}});
    // Collection is the mobile service's switch, not the engine's.
    service.setAnalyticsCollectionEnabled(false);
    EngineAnalytics::customEvent("LevelPlayed", {});

    const std::vector<AnalyticsRow> rows = service.rows("engine");
    ASSERT_EQ(namesOf(rows), (std::vector<std::string>{"LevelComplete", "LevelPlayed"}));
    // Each type keeps its JSON form: 3 and 12.5 as bare numbers, true as a bare word, the text in
    // quotes.
    EXPECT_EQ(rows[0].params, R"({"level":3,"time":12.5,"won":true,"by":"rider"})");
    EXPECT_EQ(rows[0].screen, "second");
    EXPECT_TRUE(service.delivered("LevelComplete"));
    EXPECT_TRUE(service.rows("mobile").empty());
}

TEST_F(AnalyticsServiceTest, ADamagedSinkIsMovedAsideUntouchedAndANewOneStarts) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"not a database",
         [](const fs::path& f) { std::ofstream(f) << "these are not the events you want\n"; }},
        {"someone else's database",
         [](const fs::path& f) { execOn(f, "CREATE TABLE scores(player TEXT, points INT)"); }},
        {"events table of another shape",
         [](const fs::path& f) { execOn(f, "CREATE TABLE events(id INTEGER, what TEXT)"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logStart_ = platform::Log::capturedTotal();
        test::TestEngine e;
        const fs::path file = e.dataDir() / "analytics.db";
        // The damage comes before install, because installing the service is what opens the sink
        // and has to find the file in this state.
        c.damage(file);
        const std::string original = readFile(file);

        AnalyticsService& service = AnalyticsService::install(*e);
        EXPECT_TRUE(service.sink().persistent());
        const std::vector<std::string> lines = linesWith("ANALYTICS:");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("damaged"), std::string::npos) << lines[0];

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(e.dataDir())) {
            // Searching backwards from position 0 can match at the very start only, so this is a
            // starts-with test. The rest of the name varies and is not checked.
            if (entry.path().filename().string().rfind("analytics.db.damaged-", 0) == 0) {
                aside.push_back(entry.path());
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), original) << "moved as it was, never rewritten";
        EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << "the log names it";

        // The replacement has to be usable as well, not just present.
        service.logEvent("UserConsent_Screen_Opened");
        EXPECT_TRUE(service.delivered("UserConsent_Screen_Opened"));
    }
}

TEST_F(AnalyticsServiceTest, WithoutAUsableFileTheSinkRunsInMemory) {
    test::TempDir data;
    struct Case {
        const char* name;
        fs::path dataDir;
        const char* expectedLine;
    };
    // Created once, outside the loop, so that after both engines are gone the test can still check
    // that the folder was not removed or replaced.
    fs::create_directory(data.path() / "analytics.db");  // a folder where the file should be
    const Case cases[] = {
        {"no data folder", {}, "ANALYTICS: no data folder"},
        {"a folder in the file's place", data.path(), "ANALYTICS: cannot open the sink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logStart_ = platform::Log::capturedTotal();
        // The engine is built directly here, so that each case can choose its own data folder.
        platform::EngineOptions options;
        options.contentDir = MP_TEST_SCENES;
        options.dataDir = c.dataDir;
        options.logToFile = false;
        platform::Engine engine(options);
        AnalyticsService& service = AnalyticsService::install(engine);
        EXPECT_FALSE(service.sink().persistent());
        const std::vector<std::string> lines = linesWith("ANALYTICS:");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.expectedLine), std::string::npos) << lines[0];

        service.logEvent("MainMenu_Screen_Opened");
        EngineAnalytics::customEvent("LevelPlayed", {});
        // Called without a source, rows returns the events of both sources in the order they were
        // written.
        EXPECT_EQ(namesOf(service.rows()),
                  (std::vector<std::string>{"MainMenu_Screen_Opened", "LevelPlayed"}));
    }
    EXPECT_TRUE(fs::is_directory(data.path() / "analytics.db")) << "left alone";
}

TEST_F(AnalyticsServiceTest, EventsTheFileRefusesWaitInOrderAndGoInWithTheNextWrite) {
    test::TestEngine e;
    AnalyticsService& service = AnalyticsService::install(*e);
    service.logEvent("first");

    // Another process holds the write lock longer than a frame may wait.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((e.dataDir() / "analytics.db").c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without changing anything. In WAL mode others
    // can still read, which is why rows works below while writes are refused.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    service.logEvent("second");
    service.logEvent("third");
    EXPECT_EQ(service.sink().waiting(), 2u);
    EXPECT_EQ(linesWith("ANALYTICS: cannot write").size(), 1u) << "one line for the outage";
    // The rows come back as one list: "first" from the file, followed by the two that wait in
    // memory. A waiting event counts as delivered too.
    EXPECT_EQ(namesOf(service.rows()), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(service.delivered("third"));
    // The lock has to go before the next event, since it is that event's write that takes the
    // waiting ones along.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    service.logEvent("fourth");
    // The queue is emptied ahead of the new event, so "fourth" comes last in the file although it
    // is the one that triggered the write.
    EXPECT_EQ(service.sink().waiting(), 0u);
    const std::vector<AnalyticsRow> rows = service.rows();
    EXPECT_EQ(namesOf(rows), (std::vector<std::string>{"first", "second", "third", "fourth"}));
    for (const AnalyticsRow& r : rows) {
        // A positive id shows that the row has been stored in the database, so all four are
        // checked, not just the newest.
        EXPECT_GT(r.id, 0) << r.name << " is in the file";
    }
    EXPECT_EQ(linesWith("works again").size(), 1u);
}

}  // namespace
