// The report's figures: from events with times the test chooses, and from runs of the real game.
#include "app/AnalyticsReport.h"

#include <gtest/gtest.h>

#include "app/ReportTestSupport.h"
#include "helpers/TestEngine.h"

namespace {

using game::AnalyticsReport;
using test::SinkRows;

// The rows come from memory, so "/data" serves as a label that the problem texts put in front.
// Tests that pass no log get an empty one.
AnalyticsReport reportOf(const SinkRows& rows, game::EventLogReader::Contents log = {}) {
    return AnalyticsReport::fromContents("/data", rows.contents(), log);
}

// A missing level is recorded as a failure, yet the test goes on with a default Level. That one is
// static because the function returns a reference, which must outlive the call.
const AnalyticsReport::Level& levelOf(const AnalyticsReport& r, int number) {
    const AnalyticsReport::Level* l = r.level(number);
    EXPECT_NE(l, nullptr) << "level " << number;
    static const AnalyticsReport::Level none;
    return l != nullptr ? *l : none;
}

// Gives a pointer into r.coins, good only while r lives, or nullptr when no entry has that source.
const AnalyticsReport::CoinSource* coinSource(const AnalyticsReport& r, const std::string& name) {
    for (const auto& c : r.coins) {
        if (c.source == name) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

// The cause of a loss comes from pairing two sources. An engine LevelFailed after a mobile Failed
// event is a death; one without it, in a play whose start the mobile service did report, is a
// time-up; one in a play the mobile service said nothing about stays unknown.
TEST(AnalyticsReport, PlaysEndWonFailedOrLeftAndFailPanelsKnowTheirCause) {
    SinkRows rows;
    rows.mobile("login");
    // Level 1: the rider dies, a video revives him, then the level is won 80 s after its start.
    rows.mobile("GamePlay_Level_1_Started").engine("LevelPlayed", 1);
    // The two failure rows, 2 s apart, describe the same loss, so they must count as one death and
    // one fail panel.
    rows.after(40).mobile("GamePlay_Level_1_Failed").after(2).engine("LevelFailed", 1);
    // 40 + 2 + 38 = 80 s from the start. A win after a failure in the same play means a revive, so
    // the play ends as won.
    rows.after(38).engine("LevelComplete", 1);
    // Level 2: the time runs out 100 s in; then a second play is left without a result.
    rows.after(5).mobile("GamePlay_Level_2_Started").engine("LevelPlayed", 2);
    rows.after(100).engine("LevelFailed", 2);
    // No result row follows this start before level 3 begins, which makes the play one that was
    // left.
    rows.after(5).mobile("GamePlay_Level_2_Started").engine("LevelPlayed", 2);
    rows.after(3).mobile("GamePlay_Level_2_Paused");
    // Level 3: the mobile service reported nothing of this play, so the cause is unknown.
    rows.after(5).engine("LevelPlayed", 3).after(20).engine("LevelFailed", 3);

    const AnalyticsReport r = reportOf(rows);
    ASSERT_EQ(r.sessions, 1);
    const auto& one = levelOf(r, 1);
    EXPECT_EQ(one.plays, 1);
    EXPECT_EQ(one.won, 1);
    // The revived loss shows up under deaths only; failed counts plays that ended in a loss.
    EXPECT_EQ(one.failed, 0);
    EXPECT_EQ(one.deaths, 1);
    EXPECT_EQ(one.timeUps, 0);
    EXPECT_EQ(one.revives, 1);
    // The figure is optional, and value_or(-1) turns a missing one into a plain mismatch instead
    // of an exception.
    EXPECT_DOUBLE_EQ(one.averageSecondsToWin().value_or(-1), 80);
    const auto& two = levelOf(r, 2);
    EXPECT_EQ(two.plays, 2);
    EXPECT_EQ(two.failed, 1);
    EXPECT_EQ(two.left, 1);
    EXPECT_EQ(two.timeUps, 1);
    EXPECT_EQ(two.deaths, 0);
    EXPECT_EQ(two.pauses, 1);
    // Zero is a real rate here: two plays and no win. A level without plays has no rate at all, as
    // level 4 shows below.
    EXPECT_DOUBLE_EQ(two.successRate().value_or(-1), 0);
    // The play that was left stays in the divisor: 1 failed of 2 plays is 0.5.
    EXPECT_DOUBLE_EQ(two.failureRate().value_or(-1), 0.5);
    EXPECT_DOUBLE_EQ(two.averageSecondsToFail().value_or(-1), 100);
    const auto& three = levelOf(r, 3);
    EXPECT_EQ(three.failed, 1);
    EXPECT_EQ(three.unknownFails, 1);
    EXPECT_EQ(three.timeUps, 0);
    EXPECT_FALSE(levelOf(r, 4).successRate().has_value()) << "no plays, no rate";
    // Levels without any event are listed too, so the count does not depend on the rows.
    ASSERT_EQ(r.levels.size(), 20u);

    ASSERT_FALSE(r.videos.empty());
    // One panel each for the losses in levels 1, 2 and 3; the revive in level 1 is the single
    // completed video.
    EXPECT_EQ(r.videos[0].offers, 3) << "every fail panel offers a revive";
    EXPECT_EQ(r.videos[0].completions, 1);
    const auto* won = coinSource(r, "Levels won");
    ASSERT_NE(won, nullptr);
    // One win brings 100 coins; the two wins of the real runs further down bring 200.
    EXPECT_EQ(won->coins, 100);
    EXPECT_EQ(r.resultsWithoutStart, 0);
}

TEST(AnalyticsReport, SessionsStartAtLoginsAndAfterLongPausesAndAreCountedPerDay) {
    SinkRows rows;
    // Started straight in a level: the level start comes before the login of its own run.
    rows.engine("LevelPlayed", 1).after(0.05).mobile("login");
    // Ten quiet minutes do not split a session while the 45 on the next line do, so the limit lies
    // somewhere between them.
    rows.after(600).engine("LevelComplete", 1);
    rows.after(45 * 60).mobile("MainMenu_Screen_Opened");  // a new session: 45 min of nothing
    rows.after(2 * 86400).mobile("login");                 // two days later
    const AnalyticsReport r = reportOf(rows);
    // The early level start with its login, the return after 45 minutes and the login two days
    // later make three.
    EXPECT_EQ(r.sessions, 3);
    EXPECT_EQ(levelOf(r, 1).won, 1) << "the start and the win are in one session";
    EXPECT_EQ(r.resultsWithoutStart, 0);
    // The list runs from the first day to the last without gaps: two sessions on May 1, none on
    // May 2, one on May 3.
    ASSERT_EQ(r.days.size(), 3u);
    EXPECT_EQ(r.days[0].date, "2024-05-01");
    EXPECT_EQ(r.days[0].sessions, 2);
    EXPECT_EQ(r.days[1].sessions, 0) << "a day without sessions still shows";
    EXPECT_EQ(r.days[2].date, "2024-05-03");
    EXPECT_EQ(r.days[2].sessions, 1);
    EXPECT_EQ(r.firstTime, "2024-05-01 08:00");
}

// Each step has two figures that must not be mixed up: sessions that reached it at least once, and
// the events behind it. The three sessions get progressively less far, so every drop in the table
// has a session to account for it.
TEST(AnalyticsReport, TheFunnelCountsSessionsThatReachedEachStep) {
    SinkRows rows;
    rows.mobile("login").mobile("UserConsent_Screen_Opened").mobile("UserConsent_Yes_BtnClicked");
    rows.mobile("MainMenu_Screen_Opened").mobile("GamePlay_Level_1_Started");
    rows.engine("LevelPlayed", 1).after(60).engine("LevelComplete", 1);
    rows.after(10).engine("LevelPlayed", 2).after(60).engine("LevelComplete", 2);
    rows.after(3600).mobile("login").mobile("UserConsent_Screen_Opened");
    // The menu opens twice in one session, which adds two events but one session to the second
    // step.
    rows.mobile("MainMenu_Screen_Opened").mobile("MainMenu_Screen_Opened");
    rows.after(3600).mobile("login").mobile("UserConsent_Screen_Opened");
    const AnalyticsReport r = reportOf(rows);
    ASSERT_EQ(r.funnel.size(), 4u);
    const int sessions[] = {3, 2, 1, 1};
    // Level 1 was reported as started by both sources, yet the third step has 2 events, one for
    // each level, not 3.
    const int events[] = {3, 3, 2, 2};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.funnel[i].sessions, sessions[i]) << r.funnel[i].label;
        EXPECT_EQ(r.funnel[i].events, events[i]) << r.funnel[i].label;
    }
    EXPECT_EQ(r.consentYes, 1);
    // Two sessions opened the consent screen and never answered; silence is not counted as a
    // refusal.
    EXPECT_EQ(r.consentNo, 0);
}

// Covers events that carry their facts in the name, such as a rider's number, and events that
// carry them in JSON parameters, such as an amount of coins.
TEST(AnalyticsReport, MenuChoicesPurchasesAndPredefinedEventsAreCounted) {
    SinkRows rows;
    rows.mobile("login").mobile("MainMenu_Screen_Opened").mobile("PlayerSelection_Screen_Opened");
    rows.mobile("PlayerSelection_PlayerNo_2_Selected")
        .mobile("PlayerSelection_PlayerNo_2_Selected");
    rows.mobile("PlayerSelection_PlayerNo_1_Selected")
        .mobile("MissionSelection_MissionNo_3_Selected");
    rows.mobile("LevelSelection_LevelNo_13_Selected").mobile("MainMenu_RemoveAds_Purchased");
    rows.mobile("MissionSelection_UnlockAll_Purchased");
    rows.mobile("earn_virtual_currency", R"({"virtual_currency_name":"coins","value":250})");
    rows.mobile("earn_virtual_currency", R"({"virtual_currency_name":"coins","value":50})");
    rows.mobile("spend_virtual_currency",
                R"({"item_name":"Rider 3","virtual_currency_name":"coins","value":2000})");
    rows.mobile(
        "ConsoliAdAnalyticsEvent",
        R"({"ConsoliAdType":"Rewarded","ConsoliSceneIdentifier":"Selection","ConsoliAdEventType":"Clicked"})");
    rows.mobile(
        "ConsoliAdAnalyticsEvent",
        R"({"ConsoliAdType":"Rewarded","ConsoliSceneIdentifier":"Selection","ConsoliAdEventType":"Watched"})");
    rows.mobile(
        "ConsoliAdAnalyticsEvent",
        R"({"ConsoliAdType":"Interstitial","ConsoliSceneIdentifier":"Selection","ConsoliAdEventType":"Watched"})");
    const AnalyticsReport r = reportOf(rows);

    ASSERT_EQ(r.riders.size(), 2u);
    // Order follows the rider's number, not the count: rider 1 with one choice stands before rider
    // 2 with two. Riders nobody chose are absent.
    EXPECT_EQ(r.riders[0].label, "Rider 1");
    EXPECT_EQ(r.riders[0].count, 1);
    EXPECT_EQ(r.riders[1].count, 2);
    ASSERT_EQ(r.missions.size(), 1u);
    EXPECT_EQ(r.missions[0].label, "Mission 3");
    // Picking a level in the menu is not playing it; a play needs a start event.
    EXPECT_EQ(levelOf(r, 13).chosen, 1);
    EXPECT_EQ(levelOf(r, 13).plays, 0);

    const auto* earned = coinSource(r, "Reported earnings: coins");
    ASSERT_NE(earned, nullptr);
    // Both earnings name the same currency, so they merge into one entry: 250 + 50 = 300 coins
    // over 2 times. Spending is listed by item name instead.
    EXPECT_EQ(earned->coins, 300);
    EXPECT_EQ(earned->times, 2);
    const auto* spent = coinSource(r, "Reported spending: Rider 3");
    ASSERT_NE(spent, nullptr);
    EXPECT_FALSE(spent->earned);
    EXPECT_EQ(spent->coins, 2000);
    const auto* adFree = coinSource(r, "Ad-free game (main menu)");
    ASSERT_NE(adFree, nullptr);
    EXPECT_FALSE(adFree->coins.has_value()) << "the price is not in the event";
    EXPECT_EQ(adFree->times, 1);
    // A purchase the report has no label for is still listed, under its raw event name.
    EXPECT_NE(coinSource(r, "MissionSelection_UnlockAll_Purchased"), nullptr);

    const auto& videos = r.videos;
    auto menu = std::find_if(videos.begin(), videos.end(),
                             [](const auto& v) { return v.screen == "Main menu"; });
    ASSERT_NE(menu, videos.end());
    EXPECT_FALSE(menu->offers.has_value()) << "the main menu reports no video offer";
    EXPECT_EQ(menu->visits, 1);
    auto ads = std::find_if(videos.begin(), videos.end(),
                            [](const auto& v) { return v.screen == "Ad reports: Selection"; });
    ASSERT_NE(ads, videos.end());
    EXPECT_EQ(ads->offers, 1);
    // Only the two rewarded rows matter, giving one offer and one completion; counting the
    // interstitial's "Watched" would make 2.
    EXPECT_EQ(ads->completions, 1) << "the interstitial is not a rewarded video";
}

// The mobile events alone must yield the same kind of play: start, death, revive and win.
TEST(AnalyticsReport, WithoutTheEnginesEventsTheScreensEventsStillGivePlays) {
    SinkRows rows;
    rows.mobile("login").mobile("GamePlay_Level_5_Started");
    rows.after(30).mobile("GamePlay_Level_5_Failed").after(20).mobile("GamePlay_Level_5_Completed");
    const AnalyticsReport r = reportOf(rows);
    const auto& five = levelOf(r, 5);
    EXPECT_EQ(five.plays, 1);
    EXPECT_EQ(five.won, 1);
    EXPECT_EQ(five.deaths, 1);
    EXPECT_EQ(five.revives, 1);
    // Time runs from the start through the death, 30 + 20 = 50 s, and does not restart at the
    // revive.
    EXPECT_DOUBLE_EQ(five.averageSecondsToWin().value_or(-1), 50);
    EXPECT_EQ(r.sessionsWithoutEngineLevels, 1);
}

// Each raw row is broken in one way, and each kind of damage gets its own problem line with a
// count and the position of its first event. Positions start at 1 with the login, so the raw rows
// are events 2 to 5.
TEST(AnalyticsReport, DamagedRowsAreNamedAndTheRestStillCounts) {
    SinkRows rows;
    rows.mobile("login");
    rows.raw("yesterday", "mobile", "MainMenu_Screen_Opened", "{}");
    rows.raw("2024-05-01T08:00:01.000Z", "mobile", "MainMenu_Screen_Opened", "not json");
    rows.raw("2024-05-01T08:00:02.000Z", "engine", "LevelPlayed", "{\"level\":\"one\"}");
    rows.raw("2024-05-01T08:00:03.000Z", "somewhere", "LevelPlayed", "{\"level\":1}");
    rows.after(4).engine("LevelPlayed", 2);
    const AnalyticsReport r = reportOf(rows);
    const std::vector<std::string> expected = {
        "events without a readable time: 1 (first: event 2)",
        "events whose parameters are not a JSON object: 1 (first: event 3)",
        "engine level events without a level number: 1 (first: event 4)",
        "events from an unknown source (\"somewhere\"): 1 (first: event 5)",
    };
    // Must stop the test on a mismatch, because the loop indexes r.problems by the expected size.
    ASSERT_EQ(r.problems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(r.problems[i].find(expected[i]), std::string::npos) << r.problems[i];
        // rfind with position 0 matches only at the very start, so this checks the prefix.
        EXPECT_EQ(r.problems[i].rfind("/data/analytics.db: ", 0), 0u) << r.problems[i];
    }
    EXPECT_EQ(r.funnel[1].events, 2) << "a damaged row still counts as its event";
    EXPECT_EQ(levelOf(r, 2).plays, 1);
    EXPECT_EQ(levelOf(r, 1).plays, 0) << "an unknown source is not the engine";
}

// A source from a damaged or foreign sink is quoted escaped: its problem stays one plain line.
TEST(AnalyticsReport, AnUnknownSourceIsQuotedEscaped) {
    SinkRows rows;
    rows.mobile("login");
    // The source holds a real newline and a control byte; quoted as they are, they would break the
    // problem text over two lines.
    rows.raw("2024-05-01T08:00:03.000Z", "mob\nile\x01", "LevelPlayed", "{\"level\":1}");
    const AnalyticsReport r = reportOf(rows);
    ASSERT_EQ(r.problems.size(), 1u);
    // The doubled backslashes make the expected text contain a visible backslash and letters, not
    // the control characters themselves.
    EXPECT_NE(r.problems[0].find("events from an unknown source (\"mob\\nile\\x01\")"),
              std::string::npos)
        << r.problems[0];
}

// Logged and stored events are compared name by name. GamePlay_Screen_Opened has 2 lines and 1
// stored event, Level_3_Boost has 1 line and none, so 1 + 1 = 2 are undelivered. The stored login
// has no log line and must not offset them: plain totals, 3 minus 2, would give 1.
TEST(AnalyticsReport, EventLogLinesWithoutAStoredEventAreUndelivered) {
    SinkRows rows;
    rows.mobile("login").mobile("GamePlay_Screen_Opened");
    game::EventLogReader::Contents log;
    log.found = true;
    for (const char* name : {"GamePlay_Screen_Opened", "GamePlay_Screen_Opened", "Level_3_Boost"}) {
        log.lines.push_back({1, "2024-05-01 08:00:00", "CustomEvent", name});
    }
    const AnalyticsReport r = reportOf(rows, log);
    EXPECT_EQ(r.undelivered, 2);
    EXPECT_EQ(r.loggedEvents, 3u);
    ASSERT_FALSE(r.events.empty());
    EXPECT_EQ(r.events[0].name, "GamePlay_Screen_Opened") << "most frequent first";
    EXPECT_EQ(r.events[0].stored, 1);
    EXPECT_EQ(r.events[0].logged, 2);
}

// Missing files are an ordinary state, not a problem to report, and the level list still has its
// full length.
TEST(AnalyticsReport, AnEmptyFolderHasNoData) {
    test::TempDir data;
    const AnalyticsReport r = AnalyticsReport::build(data.path());
    EXPECT_FALSE(r.hasData());
    EXPECT_FALSE(r.sinkFound);
    EXPECT_FALSE(r.eventLogFound);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(r.sessions, 0);
    EXPECT_EQ(r.levels.size(), 20u);
}

// Three runs of the real game (tests/app/report): the numbers in the report are the plays.
TEST(AnalyticsReport, RunsOfTheGameGiveTheirNumbers) {
    test::TempDir data;
    ASSERT_EQ(test::playReportRuns(data.path()), "");
    const AnalyticsReport r = AnalyticsReport::build(data.path());
    // The message is evaluated only when the check fails, so front() is not reached on an empty
    // list.
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
    // The run without analytics sends no login, so it joins the session before it.
    EXPECT_EQ(r.sessions, 2);
    struct Expected {
        int level, plays, won, failed, left, deaths, timeUps, unknown, revives, pauses;
    };
    // Two sums hold in each row and help when changing it: plays = won + failed + left, and deaths
    // + timeUps + unknown = failed + revives. For level 2 that is 2 = 1 + 0 + 1 and 1 = 0 + 1.
    const Expected table[] = {
        {1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
        {2, 2, 1, 0, 1, 1, 0, 0, 1, 1},
        {3, 2, 0, 2, 0, 1, 1, 0, 0, 0},
        {4, 1, 0, 1, 0, 0, 0, 1, 0, 0},
    };
    for (const Expected& e : table) {
        const auto& l = levelOf(r, e.level);
        // Names the level in any failure below, since the checks are the same for each row.
        SCOPED_TRACE("level " + std::to_string(e.level));
        EXPECT_EQ(l.plays, e.plays);
        EXPECT_EQ(l.won, e.won);
        EXPECT_EQ(l.failed, e.failed);
        EXPECT_EQ(l.left, e.left);
        EXPECT_EQ(l.deaths, e.deaths);
        EXPECT_EQ(l.timeUps, e.timeUps);
        EXPECT_EQ(l.unknownFails, e.unknown);
        EXPECT_EQ(l.revives, e.revives);
        EXPECT_EQ(l.pauses, e.pauses);
    }
    EXPECT_EQ(r.funnel[2].sessions, 2);
    // Both wins, of levels 1 and 2, fall into the same session.
    EXPECT_EQ(r.funnel[3].sessions, 1);
    EXPECT_EQ(r.funnel[0].sessions, 0) << "the runs start in the level";
    // Fail panels by level: 1 for level 2, 2 for level 3 and 1 for level 4. Level 2's revive is
    // the one completed video.
    EXPECT_EQ(r.videos[0].offers, 4);
    EXPECT_EQ(r.videos[0].completions, 1);
    EXPECT_EQ(coinSource(r, "Levels won")->coins, 200);
    // The run without analytics wrote three event-log lines that never reached the sink.
    EXPECT_EQ(r.undelivered, 3);
    // The total includes the undelivered lines.
    EXPECT_EQ(r.loggedEvents, 18u);

    // The page shows the same numbers in its charts.
    const auto page = data.path().parent_path() / (data.path().filename().string() + ".html");
    // Runs the game binary itself on the same folder, so the page is checked through the command
    // line and not through the report object above.
    test::CommandRun run = test::runGame("--report " + test::quoted(page) + " --data-dir " +
                                         test::quoted(data.path()));
    ASSERT_EQ(run.code, 0) << run.output;
    const std::string html = test::readFile(page);
    // The page lies beside the temporary folder, not in it, so it is removed by hand, once its
    // text is in memory.
    std::filesystem::remove(page);
    // Values are compared as text, looked up by chart, series and category; the category here is
    // the level number.
    EXPECT_EQ(test::barValue(html, "level-outcomes", "won", "2"), "1");
    EXPECT_EQ(test::barValue(html, "level-outcomes", "left without a result", "2"), "1");
    EXPECT_EQ(test::barValue(html, "level-outcomes", "failed", "3"), "2");
    EXPECT_EQ(test::barValue(html, "losses", "rider died", "3"), "1");
    EXPECT_EQ(test::barValue(html, "losses", "time ran out", "3"), "1");
    EXPECT_EQ(test::barValue(html, "losses", "cause not recorded", "4"), "1");
    EXPECT_EQ(test::barValue(html, "funnel", "sessions", "Level started"), "2");
    EXPECT_EQ(test::barValue(html, "videos", "offers", "Level (fail panels)"), "4");
    EXPECT_EQ(test::barValue(html, "videos", "completions", "Level (fail panels)"), "1");
    EXPECT_EQ(test::barValue(html, "coins-earned", "coins earned", "Levels won"), "200");
}
