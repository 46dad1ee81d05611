// The report page: self-contained, escaped, deterministic, and plain about missing data.
#include "app/ReportPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "app/HtmlText.h"
#include "app/ReportTestSupport.h"
#include "helpers/TestEngine.h"

using game::AnalyticsReport;
using game::ReportPage;

namespace {

// Rows added without a call to after() between them share one time. Level 1 is won 70 seconds
// after its start, and level 2 is lost 40 + 2 = 42 seconds after its start.
test::SinkRows playedRows() {
    test::SinkRows rows;
    rows.mobile("login").mobile("UserConsent_Screen_Opened").mobile("MainMenu_Screen_Opened");
    rows.mobile("PlayerSelection_PlayerNo_2_Selected")
        .mobile("MissionSelection_MissionNo_1_Selected");
    rows.mobile("GamePlay_Level_1_Started").engine("LevelPlayed", 1);
    rows.after(70).engine("LevelComplete", 1);
    rows.after(5).mobile("GamePlay_Level_2_Started").engine("LevelPlayed", 2);
    rows.after(40).mobile("GamePlay_Level_2_Failed").after(2).engine("LevelFailed", 2);
    // 86400 seconds are one day, so this login falls on 2024-05-02 and gives the sessions chart
    // its "05-02" bar.
    rows.after(86400).mobile("login").mobile("MainMenu_RemoveAds_Purchased");
    return rows;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// UTF-8 bytes become where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(ReportPage, NeedsNothingFromElsewhereAndDrawsEveryChart) {
    const std::string page =
        ReportPage::render(AnalyticsReport::fromContents("/data", playedRows().contents(), {}));
    const std::string l = lower(page);
    // The search runs on the lowercased page, so the case of the markup doesn't matter. "http:"
    // also rules out an xmlns address on the drawings, which SVG inside an HTML page can do
    // without.
    for (const char* outside : {"<script", " src=", "href=", "<link", "url(", "@import",
                                "@font-face", "http:", "https:", "<iframe", "<object"}) {
        EXPECT_EQ(l.find(outside), std::string::npos) << outside;
    }
    for (const char* chart : {"chart-funnel", "chart-level-outcomes", "chart-level-times",
                              "chart-losses", "chart-videos", "chart-coins-earned",
                              "chart-sessions-per-day", "chart-riders", "chart-missions"}) {
        // The closing quote is part of the search, so a longer id that merely starts with the
        // chart's name doesn't count.
        EXPECT_NE(page.find(std::string("id=\"") + chart + "\""), std::string::npos) << chart;
    }
    EXPECT_TRUE(game::isValidUtf8(page));
    EXPECT_NE(page.find("amount not recorded"), std::string::npos) << "the ad-free game's price";
    EXPECT_NE(page.find("Not recorded by any event"), std::string::npos);
    EXPECT_EQ(test::barValue(page, "sessions-per-day", "sessions", "05-02"), "1");
}

// Markup is planted in event names, a JSON parameter, the source column, a log line and the folder
// path, because each reaches the page as text from outside. The test checks both that the raw form
// is absent and, for several of them, that the escaped form is present.
TEST(ReportPage, EverythingFromTheDataIsEscaped) {
    test::SinkRows rows;
    rows.mobile("login").mobile("<script>alert(1)</script>");
    rows.mobile("\"><img src=x onerror=alert(1)>_Purchased");
    rows.mobile(
        "ConsoliAdAnalyticsEvent",
        R"({"ConsoliAdType":"Rewarded","ConsoliSceneIdentifier":"<b>menu</b>","ConsoliAdEventType":"Watched"})");
    // 0xFF and 0xFE can't occur in valid UTF-8, and 0x01 is a control character.
    rows.mobile("Broken\xFF\xFE\x01name");
    rows.raw("2024-05-01T09:00:00.000Z", "<s>elsewhere", "x", "{}");
    game::EventLogReader::Contents log;
    log.found = true;
    log.lines.push_back({1, "t", "CustomEvent", "</td><script>x</script>"});
    const std::string page =
        ReportPage::render(AnalyticsReport::fromContents("/data/<folder>", rows.contents(), log));
    const std::string l = lower(page);
    EXPECT_EQ(l.find("<script"), std::string::npos);
    EXPECT_EQ(l.find("<img"), std::string::npos);
    EXPECT_EQ(page.find("<b>menu"), std::string::npos);
    // The full tag is searched for, since "<s" alone would also match the page's own section and
    // svg elements.
    EXPECT_EQ(page.find("<s>"), std::string::npos);
    EXPECT_EQ(page.find("<folder>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&gt;&lt;img src=x"), std::string::npos);
    EXPECT_NE(page.find("Ad reports: &lt;b&gt;menu&lt;/b&gt;"), std::string::npos);
    // EF BF BD is the replacement character U+FFFD in UTF-8. Three unusable bytes give three of
    // them, so none is dropped or merged.
    EXPECT_NE(page.find("Broken\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDname"), std::string::npos);
    EXPECT_TRUE(game::isValidUtf8(page));
}

// The rows are rebuilt for the second page, so nothing is shared but their values. Output that
// depended on the time of rendering could break the match.
TEST(ReportPage, TheSameDataGivesTheSamePage) {
    const std::string first =
        ReportPage::render(AnalyticsReport::fromContents("/data", playedRows().contents(), {}));
    const std::string second =
        ReportPage::render(AnalyticsReport::fromContents("/data", playedRows().contents(), {}));
    EXPECT_EQ(first, second);
}

TEST(ReportPage, NoDataSaysSoAndDamageIsNamed) {
    test::TempDir data;
    // This goes through build() on an empty folder, while the other pages in these tests are made
    // from contents held in memory.
    const std::string empty = ReportPage::render(AnalyticsReport::build(data.path()));
    EXPECT_NE(empty.find("No analytics recorded yet"), std::string::npos);
    EXPECT_EQ(empty.find("<svg"), std::string::npos);

    // The sink counts as found but has no rows and one problem, which must read differently from a
    // folder without data. The problem text carries markup of its own to show that it is escaped
    // as well.
    platform::AnalyticsSinkReader::Contents damaged;
    damaged.found = true;
    damaged.file = "/data/analytics.db";
    damaged.problems.push_back(
        "/data/analytics.db is not an analytics sink: <it> is not a database");
    const std::string page =
        ReportPage::render(AnalyticsReport::fromContents("/data", damaged, {}));
    EXPECT_NE(page.find("What could not be read"), std::string::npos);
    EXPECT_NE(page.find("is not an analytics sink: &lt;it&gt; is not a database"),
              std::string::npos);
    EXPECT_NE(page.find("No events could be read"), std::string::npos);
    // Closing tags start with "</", so only opening section tags are counted.
    EXPECT_EQ(count(page, "<section"), 2u) << "the problems and the empty note, nothing else";
}

TEST(ReportPage, ManyStrangeLevelNumbersStayInTheTableNotTheCharts) {
    test::SinkRows rows;
    rows.mobile("login");
    // These 500 levels, 100 to 599, are joined in the report by 20 others, which makes 520. With
    // 490 left out, the charts keep 30: the 20 others and levels 100 to 109. That makes 109 the
    // last bar drawn and 110 the first one missing.
    for (int level = 100; level < 600; ++level) {
        rows.engine("LevelPlayed", level).after(1).engine("LevelFailed", level);
    }
    const AnalyticsReport report = AnalyticsReport::fromContents("/data", rows.contents(), {});
    ASSERT_EQ(report.levels.size(), 520u);
    const std::string page = ReportPage::render(report);
    EXPECT_NE(page.find("490 further levels are left out of the charts."), std::string::npos);
    EXPECT_EQ(test::barValue(page, "level-outcomes", "failed", "109"), "1");
    EXPECT_FALSE(test::barValue(page, "level-outcomes", "failed", "110").has_value());
    EXPECT_NE(page.find("<td>Level 599</td>"), std::string::npos);
}
