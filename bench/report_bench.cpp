// The analytics report over a long history: reading the sink, working out the figures and
// writing the page, for a data folder of about a year of daily play.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/AnalyticsReport.h"
#include "app/ReportPage.h"
#include "platform/analytics/AnalyticsSinkReader.h"

namespace fs = std::filesystem;

namespace {

// A data folder with `sessions` runs of the game, written once per process.
class History {
public:
    // Everything is on disk when the constructor returns: the database is closed below, and the
    // log stream flushes as it goes out of scope.
    explicit History(int sessions) {
        std::string pattern = (fs::temp_directory_path() / "mp-report-bench-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the string's writable buffer, and
        // folder_ can only be set afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder_ = pattern;
        sqlite3* db = nullptr;
        sqlite3_open((folder_ / "analytics.db").c_str(), &db);
        // The trailing BEGIN keeps one transaction open over all the inserts until the COMMIT
        // below; otherwise each row would commit by itself, which is far slower.
        sqlite3_exec(db,
                     "CREATE TABLE events(id INTEGER PRIMARY KEY, time TEXT, source TEXT, "
                     "name TEXT, params TEXT, screen TEXT); PRAGMA user_version = 1; BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO events(time, source, name, params, screen) "
                           "VALUES(?1, ?2, ?3, ?4, NULL)",
                           -1, &insert, nullptr);
        std::ofstream log(folder_ / "EventLog.txt");
        std::mt19937 random(7);     // the same history on every run
        double clock = 1704096000;  // 2024-01-01
        // Moves the clock on by `seconds` first, then stamps the event, so `seconds` is the gap
        // since the previous event and 0 repeats its time.
        auto add = [&](const char* source, const std::string& name, const std::string& params,
                       double seconds) {
            clock += seconds;
            const auto whole = static_cast<std::time_t>(clock);
            std::tm parts{};
            gmtime_r(&whole, &parts);
            char time[32];
            std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S.000Z", &parts);
            // The binding outlasts this call, so SQLite must copy the local buffers
            // (SQLITE_TRANSIENT); `source` is a string literal at each call and can be referenced
            // in place.
            sqlite3_bind_text(insert, 1, time, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, source, -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, params.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A stepped statement has to be reset before it can take new bindings.
            sqlite3_reset(insert);
            ++events_;
            // The text log gets the mobile events except login, with the same time string as their
            // rows; engine events are in the database only.
            if (std::string(source) == "mobile" && name != "login") {
                log << "[" << time << "]CustomEvent - " << name << "\n";
            }
        };
        for (int s = 0; s < sessions; ++s) {
            // A gap of 4 to 23 whole hours before each session.
            clock += 3600.0 * (4 + random() % 20);
            add("mobile", "login", "{}", 0);
            add("mobile", "UserConsent_Screen_Opened", "{}", 1);
            add("mobile", "MainMenu_Screen_Opened", "{}", 2);
            const int plays = 1 + static_cast<int>(random() % 4);
            for (int p = 0; p < plays; ++p) {
                const int level = 1 + static_cast<int>(random() % 20);
                const std::string n = std::to_string(level);
                const std::string param = "{\"level\":" + n + "}";
                add("mobile", "LevelSelection_LevelNo_" + n + "_Selected", "{}", 5);
                add("mobile", "GamePlay_Level_" + n + "_Started", "{}", 4);
                add("engine", "LevelPlayed", param, 0);
                // Outcome 0 is a failure told by both sources, 1 a failure told by the engine
                // alone, 2 a completion told by both. A play thus adds 4 or 5 events, and a
                // session 7 (3 + 4) to 23 (3 + 4 × 5).
                const unsigned outcome = random() % 3;
                if (outcome == 0) {
                    add("mobile", "GamePlay_Level_" + n + "_Failed", "{}", 40);
                    add("engine", "LevelFailed", param, 2);
                } else if (outcome == 1) {
                    add("engine", "LevelFailed", param, 100);
                } else {
                    add("mobile", "GamePlay_Level_" + n + "_Completed", "{}", 70);
                    add("engine", "LevelComplete", param, 3);
                }
            }
        }
        // The statement must be finalized before the close, since sqlite3_close refuses a
        // connection that still has one.
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~History() {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    const fs::path& folder() const { return folder_; }
    long events() const { return events_; }

private:
    fs::path folder_;
    long events_ = 0;
};

// About a year of play: two or three runs a day.
const History& yearOfPlay() {
    // Built on the first call and shared, because the library may call a benchmark function
    // several times while it settles the iteration count. Callers fetch it before their timed
    // loop.
    static const History history(1000);
    return history;
}

void BM_ReadSink(benchmark::State& state) {
    const History& h = yearOfPlay();
    for (auto _ : state) {
        auto contents = platform::AnalyticsSinkReader::read(h.folder());
        benchmark::DoNotOptimize(contents.rows.size());
    }
    // Gives the rate in events per second, counting the rows of both sources.
    state.SetItemsProcessed(state.iterations() * h.events());
}
BENCHMARK(BM_ReadSink)->Unit(benchmark::kMillisecond);

// Starts from the folder rather than from rows already read, so whatever reading build does is
// part of the time.
void BM_BuildReport(benchmark::State& state) {
    const History& h = yearOfPlay();
    for (auto _ : state) {
        auto report = game::AnalyticsReport::build(h.folder());
        benchmark::DoNotOptimize(report.sessions);
    }
    state.SetItemsProcessed(state.iterations() * h.events());
}
BENCHMARK(BM_BuildReport)->Unit(benchmark::kMillisecond);

// The report is built once, ahead of the loop, so that only the rendering is timed.
void BM_RenderPage(benchmark::State& state) {
    const auto report = game::AnalyticsReport::build(yearOfPlay().folder());
    for (auto _ : state) {
        std::string page = game::ReportPage::render(report);
        benchmark::DoNotOptimize(page.data());
    }
}
BENCHMARK(BM_RenderPage)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands outside the unnamed namespace because it defines main, which must be a global function.
BENCHMARK_MAIN();
