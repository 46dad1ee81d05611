/*
 * Renders an analytics report as a single HTML page with its styles inline. Small helpers format
 * numbers, escape text and wrap it in markup; one function per section turns part of the report
 * into chart groups, tables and notes; and render joins the sections in reading order. Nothing is
 * stored between calls: each function reads the report and returns a string of markup, except
 * those that return plain text or chart data for another to use. Missing values stay optional up
 * to the formatting or the chart, so they are told apart from a recorded zero.
 */
#include "app/ReportPage.h"

#include <algorithm>

#include "app/HtmlText.h"
#include "app/SvgChart.h"

namespace game {
namespace {

using Series = SvgChart::Series;
using Group = SvgChart::Group;
using Level = AnalyticsReport::Level;

// Shared by tiles, charts and legends so that an outcome keeps its colour, such as kWon for both
// the plays won and the average time to win.
constexpr const char* kWon = "#2e9e5b";
constexpr const char* kFailed = "#e05a4f";
constexpr const char* kLeft = "#c3c9d5";
constexpr const char* kTimeUp = "#f2a33a";
constexpr const char* kUnknown = "#9aa3b5";
constexpr const char* kOffer = "#4f7cff";
constexpr const char* kSession = "#7a5cc4";
constexpr const char* kRider = "#13a3b5";

// Most levels a chart shows (the 20 mission levels and a few more); the table lists them all.
constexpr std::size_t kChartLevels = 30;

// Most event names a page lists; a longer tail only hides the ones that matter.
constexpr std::size_t kMostEventNames = 300;

// The class names here are written out by the functions below (tile, warn, quiet, problems,
// notices and others), so a rename has to be made in both places. The variable --c is not defined
// in :root: tile() sets it inline on each tile, and the border falls back to a fixed blue without
// it.
constexpr const char* kStyle = R"(
:root { --ink:#1d2433; --muted:#6b7385; --line:#e6e9f0; --bg:#f3f5f9; --card:#ffffff; }
* { box-sizing: border-box; }
body { margin: 0; background: var(--bg); color: var(--ink);
  font: 15px/1.5 "DejaVu Sans", "Noto Sans", system-ui, sans-serif; }
header { background: linear-gradient(120deg, #1b2440 0%, #2f4a7d 60%, #3f6aa8 100%); color: #fff;
  padding: 32px 0 28px; }
header .inner, main { max-width: 940px; margin: 0 auto; padding: 0 20px; }
header h1 { margin: 0 0 4px; font-size: 28px; letter-spacing: .2px; }
header p { margin: 2px 0; color: #d5def0; font-size: 13px; overflow-wrap: anywhere; }
main { padding-top: 22px; padding-bottom: 40px; }
section { background: var(--card); border-radius: 14px; padding: 20px 24px 18px;
  margin: 0 0 20px; box-shadow: 0 1px 2px rgba(20,30,60,.06), 0 4px 16px rgba(20,30,60,.05); }
h2 { margin: 0 0 4px; font-size: 19px; }
h3 { margin: 18px 0 4px; font-size: 15px; }
p.intro { margin: 0 0 12px; color: var(--muted); font-size: 13px; }
.note { color: var(--muted); font-size: 12.5px; margin: 8px 0 0; }
.tiles { display: grid; grid-template-columns: repeat(auto-fit, minmax(108px, 1fr)); gap: 10px;
  margin: 0 0 20px; }
.tile { background: var(--card); border-radius: 12px; padding: 12px 14px;
  box-shadow: 0 1px 2px rgba(20,30,60,.06); border-top: 4px solid var(--c, #4f7cff); }
.tile .num { font-size: 26px; font-weight: bold; line-height: 1.2; }
.tile .what { font-size: 12px; color: var(--muted); }
.problems { border-left: 5px solid #e05a4f; background: #fff6f5; }
.problems h2 { color: #b3362c; }
.notices { border-left: 5px solid #f2a33a; background: #fffaf0; }
ul.lines { margin: 6px 0 0; padding-left: 18px; font-size: 13px; overflow-wrap: anywhere; }
ul.lines li { margin: 3px 0; }
.empty { text-align: center; padding: 36px 24px; }
.empty h2 { font-size: 22px; }
.legend { display: flex; flex-wrap: wrap; gap: 16px; font-size: 12.5px; margin: 0 0 6px;
  color: var(--muted); }
.legend span::before { content: ""; display: inline-block; width: 11px; height: 11px;
  border-radius: 3px; background: var(--c); margin-right: 6px; vertical-align: -1px; }
svg.chart { display: block; max-width: 100%; height: auto; margin: 4px 0 2px; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; font-size: 12.5px; margin-top: 10px; }
th, td { padding: 5px 8px; border-bottom: 1px solid var(--line); text-align: right;
  white-space: nowrap; }
th { color: var(--muted); font-weight: normal; font-size: 11.5px; text-transform: uppercase;
  letter-spacing: .3px; }
th:first-child, td:first-child { text-align: left; }
td.name { white-space: normal; overflow-wrap: anywhere; text-align: left; }
tr.quiet td { color: #a3aabb; }
tr.warn td { background: #fff6e6; }
footer { color: var(--muted); font-size: 12px; max-width: 940px; margin: 0 auto;
  padding: 0 20px 40px; }
footer ul { padding-left: 18px; }
)";

std::string esc(const std::string& s) {
    return escapeHtml(s);
}

std::string num(double v, int decimals = 0) {
    return SvgChart::number(v, decimals);
}

// Takes a fraction, not a percentage: 0.25 gives "25%". An empty share gives a dash, so "nothing
// to measure" is not read as 0%.
std::string percent(std::optional<double> share) {
    return share ? num(*share * 100) + "%" : "\xE2\x80\x93";
}

// One decimal and a unit, with the same dash for a missing time as in percent().
std::string seconds(std::optional<double> s) {
    return s ? num(*s, 1) + " s" : "\xE2\x80\x93";
}

// Only exactly 1 takes the singular, so 0 gives "0 events". The two forms may carry a verb as
// well, as in "session has" and "sessions have", to keep the rest of the sentence correct.
std::string plural(long long n, const char* one, const char* many) {
    return num(static_cast<double>(n)) + " " + (n == 1 ? one : many);
}

// Escapes the title and the intro but inserts `body` as it is, so callers must pass finished
// markup there. `id` and `cls` also go in unescaped; the callers use fixed literals for them.
std::string section(const char* id, const std::string& title, const std::string& intro,
                    const std::string& body, const char* cls = "") {
    std::string out = "<section id=\"" + std::string(id) + "\"";
    if (*cls != '\0') {
        out += " class=\"" + std::string(cls) + "\"";
    }
    out += "><h2>" + esc(title) + "</h2>";
    if (!intro.empty()) {
        out += "<p class=\"intro\">" + esc(intro) + "</p>";
    }
    return out + body + "</section>\n";
}

// Takes plain text and escapes all of it, so markup passed in would show up as visible characters
// on the page.
std::string note(const std::string& text) {
    return "<p class=\"note\">" + esc(text) + "</p>";
}

// Escapes each item, so callers pass plain sentences; that matters for the problem lines, which
// can contain file names.
std::string lines(const std::vector<std::string>& items) {
    std::string out = "<ul class=\"lines\">";
    for (const std::string& i : items) {
        out += "<li>" + esc(i) + "</li>";
    }
    return out + "</ul>";
}

// The number arrives already formatted, which lets a tile show a dash or a percent sign. The
// colour goes unescaped into the style attribute and must be a valid CSS colour.
std::string tile(const std::string& number, const std::string& what, const char* color) {
    return "<div class=\"tile\" style=\"--c:" + std::string(color) + "\"><div class=\"num\">" +
           esc(number) + "</div><div class=\"what\">" + esc(what) + "</div></div>";
}

std::string header(const AnalyticsReport& r) {
    std::string out =
        "<header><div class=\"inner\"><h1>Moto Pursuit \xC2\xB7 player analytics</h1>";
    out += "<p>Data folder: " + esc(r.dataFolder.string()) + "</p>";
    out += "<p>" + plural(static_cast<long long>(r.storedEvents), "stored event", "stored events") +
           " \xC2\xB7 " +
           plural(static_cast<long long>(r.loggedEvents), "event-log line", "event-log lines");
    // Without a first time there is no range to give, so the whole "from ... to" part is left out
    // instead of showing blanks.
    if (!r.firstTime.empty()) {
        out += " \xC2\xB7 from " + esc(r.firstTime) + " to " + esc(r.lastTime) + " UTC";
    }
    return out + "</p></div></header>\n";
}

// Collects plain sentences, not markup; render passes them through lines(), which escapes them.
// Each is added only when its condition holds, and an empty result makes render drop the section.
std::vector<std::string> notices(const AnalyticsReport& r) {
    std::vector<std::string> out;
    // Said only when the log has lines, because the sentence sends the reader to them under Event
    // names.
    if (!r.sinkFound && r.loggedEvents > 0) {
        out.push_back("There is no analytics sink (" + r.sinkFile.filename().string() +
                      ") in the data folder: the figures that need it are empty, and the "
                      "event log's lines are listed under Event names.");
    }
    if (r.readUnsavedEvents) {
        out.push_back(
            "Some events were still waiting in the sink's -wal file (the game is "
            "running, or it stopped abruptly); they are included.");
    }
    if (r.undelivered > 0) {
        out.push_back(plural(r.undelivered, "event-log line has", "event-log lines have") +
                      " no stored event to match: the mobile analytics service was not ready "
                      "to deliver (or the sink was reset). See the marked rows under Event "
                      "names.");
    }
    if (r.sessionsWithoutMobile > 0) {
        out.push_back("In " + plural(r.sessionsWithoutMobile, "session", "sessions") +
                      " the mobile analytics service delivered nothing, so the screens' events "
                      "of those sessions are missing.");
    }
    if (r.sessionsWithoutEngineLevels > 0) {
        out.push_back("In " + plural(r.sessionsWithoutEngineLevels, "session", "sessions") +
                      " the levels are known from the screens' events alone: time-ups send "
                      "no such event, so they are not seen there.");
    }
    if (r.resultsWithoutStart > 0) {
        out.push_back(plural(r.resultsWithoutStart, "level result", "level results") +
                      " came without a recorded level start; each counts as a play without a "
                      "time.");
    }
    return out;
}

// Sums over all levels of the report, not just the charted ones, so the tiles can exceed what the
// charts add up to when levels are left out there.
std::string tiles(const AnalyticsReport& r) {
    int plays = 0, won = 0, deaths = 0, timeUps = 0, revives = 0;
    for (const Level& l : r.levels) {
        plays += l.plays;
        won += l.won;
        deaths += l.deaths;
        timeUps += l.timeUps;
        revives += l.revives;
    }
    std::int64_t earned = 0;
    for (const auto& c : r.coins) {
        // Counts only earning sources whose amount is known: with 500 earned, one earning source
        // without an amount and 200 spent, the tile shows 500. That is why its label says
        // "recorded".
        if (c.earned && c.coins) {
            earned += *c.coins;
        }
    }
    std::string out = "<div class=\"tiles\">";
    out += tile(num(r.sessions), "sessions", kSession);
    out += tile(num(plays), "level plays", "#4f7cff");
    // With no plays there is no share to compute, so a dash replaces a division by zero. Otherwise
    // 1 win in 4 plays gives 25%.
    out += tile(plays > 0 ? num(100.0 * won / plays) + "%" : "\xE2\x80\x93",
                "of plays won (" + num(won) + ")", kWon);
    out += tile(num(deaths), "rider deaths", kFailed);
    out += tile(num(timeUps), "time-ups", kTimeUp);
    out += tile(num(revives), "revives by video", kRider);
    out += tile(num(static_cast<double>(earned)), "coins earned (recorded)", "#e0a100");
    return out + "</div>\n";
}

std::string funnelSection(const AnalyticsReport& r) {
    std::vector<Group> steps;
    // The first step is the base for the percentages. It is 0 for an empty funnel or when no
    // session reached that step, and the captions then carry the event count alone.
    const int first = r.funnel.empty() ? 0 : r.funnel.front().sessions;
    for (const auto& s : r.funnel) {
        Group g{s.label, {static_cast<double>(s.sessions)}, "", ""};
        g.caption = plural(s.events, "event", "events");
        if (first > 0) {
            // The cast keeps the division from being done in integers: 10 sessions of a first step
            // of 40 give 0.25 and so "25% of sessions", where integer division would give 0.
            g.caption = percent(static_cast<double>(s.sessions) / first) +
                        " of sessions \xC2\xB7 " + g.caption;
        }
        steps.push_back(std::move(g));
    }
    std::string body = SvgChart::funnel("funnel", {"#4f7cff", "#6566e8", "#7a5cc4", kWon}, steps);
    body += note("Consent answers: " + num(r.consentYes) + " yes, " + num(r.consentNo) +
                 " no (the question is asked on the first launch only).");
    body += note(
        "A session counts once at every step it reached. A run started straight in a "
        "level (from a play script, say) reaches the later steps without the earlier "
        "ones.");
    return section("funnel", "From the consent screen to a completed level",
                   "Sessions that reached each step of the road into play.", body);
}

// Digits only, to keep the chart labels short; the table puts the word "Level" in front itself.
std::string levelLabel(const Level& l) {
    return std::to_string(l.number);
}

// Takes the levels from the front in the report's order. The minimum keeps the end iterator inside
// the vector: 20 levels give all 20, and 34 give the first 30.
std::vector<Level> chartedLevels(const AnalyticsReport& r) {
    return {r.levels.begin(), r.levels.begin() + std::min(r.levels.size(), kChartLevels)};
}

std::string levelsLeftOut(const AnalyticsReport& r) {
    // Returns an empty string so callers can append the result unconditionally. Leaving early also
    // keeps the unsigned subtraction below from wrapping when there are fewer levels than the
    // limit; with 34 levels it gives 4.
    if (r.levels.size() <= kChartLevels) {
        return {};
    }
    return note(plural(static_cast<long long>(r.levels.size() - kChartLevels), "further level is",
                       "further levels are") +
                " left out of the charts.");
}

std::string levelsSection(const AnalyticsReport& r) {
    // The order here fixes the order of the values in each group below: won, failed, left.
    // Changing one without the other would put numbers under the wrong colour and legend entry.
    const std::vector<Series> outcome = {
        {"won", kWon}, {"failed", kFailed}, {"left without a result", kLeft}};
    std::vector<Group> outcomes;
    std::vector<Group> times;
    for (const Level& l : chartedLevels(r)) {
        Group g{levelLabel(l),
                {static_cast<double>(l.won), static_cast<double>(l.failed),
                 static_cast<double>(l.left)},
                l.plays > 0 ? percent(l.successRate()) : "",
                ""};
        // An unplayed level would otherwise carry three zeros. Emptying the values instead marks
        // them as absent, and the group supplies "not played" as the text for that.
        if (l.plays == 0) {
            g.values = {std::nullopt, std::nullopt, std::nullopt};
            g.missing = "not played";
        }
        outcomes.push_back(std::move(g));
        // Either average may be absent on its own. The "no timed result" text is set only when the
        // level has neither a timed win nor a timed fail, so a level with wins alone keeps its one
        // value without the remark.
        times.push_back({levelLabel(l),
                         {l.averageSecondsToWin(), l.averageSecondsToFail()},
                         "",
                         l.timedWins + l.timedFails > 0 ? "" : "no timed result"});
    }
    std::string body = "<h3>Plays and how they ended</h3>";
    body += SvgChart::legend(outcome);
    body += SvgChart::columns("level-outcomes", outcome, outcomes, true);
    body += note("Above each column: the share of plays won.");
    body += levelsLeftOut(r);

    const std::vector<Series> time = {{"average time to win", kWon},
                                      {"average time to fail", kFailed}};
    body += "<h3>Average time to a result</h3>";
    body += SvgChart::legend(time);
    body += SvgChart::columns("level-times", time, times, false, 0, " s", false);
    body += note(
        "Measured by the clock from the level's start to its success panel, or to the "
        "last fail panel of the play, so the briefing and pauses count too. Play scripts and "
        "the headless game play faster than the clock: their times are near zero.");

    body +=
        "<div class=\"scroll\"><table><tr><th>Level</th><th>Plays</th><th>Won</th>"
        "<th>Failed</th><th>Left</th><th>Success</th><th>Failure</th><th>Time to win</th>"
        "<th>Time to fail</th><th>Revives</th><th>Pauses</th><th>Picked</th></tr>";
    // Runs over all levels, including those the charts leave out. Levels without data keep their
    // row but get the "quiet" class, which greys them.
    for (const Level& l : r.levels) {
        body += std::string("<tr") + (l.hasData() ? "" : " class=\"quiet\"") + "><td>Level " +
                esc(levelLabel(l)) + "</td><td>" + num(l.plays) + "</td><td>" + num(l.won) +
                "</td><td>" + num(l.failed) + "</td><td>" + num(l.left) + "</td><td>" +
                percent(l.successRate()) + "</td><td>" + percent(l.failureRate()) + "</td><td>" +
                seconds(l.averageSecondsToWin()) + "</td><td>" + seconds(l.averageSecondsToFail()) +
                "</td><td>" + num(l.revives) + "</td><td>" + num(l.pauses) + "</td><td>" +
                num(l.chosen) + "</td></tr>";
    }
    body += "</table></div>";
    body += note(
        "Picked counts the choices in the level selection; a play is a level start, "
        "however it was reached.");
    // The title names the range 1 to 20 only while the report holds no more than kLevels levels;
    // beyond that the range would be wrong, so it becomes plain "Levels".
    return section("levels",
                   r.levels.size() > AnalyticsReport::kLevels ? "Levels" : "Levels 1 to 20",
                   "Every level start is a play; it ends won (the success panel), failed (a fail "
                   "panel was its last result) or left (restarted or quit before a result).",
                   body);
}

std::string lossesSection(const AnalyticsReport& r) {
    // Looks at all levels, not just the charted ones, because the answer also decides whether the
    // explaining note appears under the chart.
    bool unknown = false;
    for (const Level& l : r.levels) {
        unknown = unknown || l.unknownFails > 0;
    }
    std::vector<Series> series = {{"rider died", kFailed}, {"time ran out", kTimeUp}};
    // The third series exists only when some fail has no known cause, so complete data is shown
    // without an empty legend entry.
    if (unknown) {
        series.push_back({"cause not recorded", kUnknown});
    }
    std::vector<Group> groups;
    for (const Level& l : chartedLevels(r)) {
        Group g{
            levelLabel(l), {static_cast<double>(l.deaths), static_cast<double>(l.timeUps)}, "", ""};
        // Uses the same flag as the series list, so each group has one value per series: three for
        // all levels, zero included, or two for all.
        if (unknown) {
            g.values.push_back(static_cast<double>(l.unknownFails));
        }
        groups.push_back(std::move(g));
    }
    std::string body = SvgChart::legend(series);
    body += SvgChart::columns("losses", series, groups, false);
    body += levelsLeftOut(r);
    if (unknown) {
        body += note(
            "Cause not recorded: the mobile analytics service reported nothing of that "
            "play, so a death would not show either.");
    }
    body += note(
        "A death is the rider's health running out (the level's \"_Failed\" event); a "
        "time-up is a fail panel with no death before it. Where on the map it happened "
        "is not recorded.");
    return section("losses", "Where players die and where they run out of time",
                   "Per level: rider deaths against fail panels shown because the time ran out.",
                   body);
}

std::string videosSection(const AnalyticsReport& r) {
    const std::vector<Series> series = {{"offers", kOffer}, {"completions", kWon}};
    std::vector<Group> rows;
    // A vector of pairs rather than a map, so the explanations come out in the order in which the
    // screens first appear.
    std::vector<std::pair<std::string, std::string>> how;  // screens, how they are counted
    for (const auto& v : r.videos) {
        std::optional<double> offers;
        std::optional<double> done;
        // Copied only when present: a recorded 0 stays a 0, while an absent count stays empty and
        // falls under the "not recorded" text.
        if (v.offers) {
            offers = *v.offers;
        }
        if (v.completions) {
            done = *v.completions;
        }
        std::string caption;
        // A visit count takes precedence over the completion rate. The rate needs both counts and
        // at least one offer, which rules out dividing by zero: 4 completions of 10 offers give
        // "40% completed".
        if (v.visits) {
            caption = "opened " + plural(*v.visits, "time", "times");
        } else if (v.offers && v.completions && *v.offers > 0) {
            caption = percent(static_cast<double>(*v.completions) / *v.offers) + " completed";
        }
        // Failures are added to whichever caption was chosen, or to none. The dot separator goes
        // in only after existing text, so the caption never starts with it: "40% completed", a
        // dot, "2 failures".
        if (v.failures && *v.failures > 0) {
            caption +=
                (caption.empty() ? "" : " \xC2\xB7 ") + plural(*v.failures, "failure", "failures");
        }
        rows.push_back({v.screen, {offers, done}, caption, "not recorded"});
        // Screens counted the same way share one line.
        auto same =
            std::find_if(how.begin(), how.end(), [&](const auto& h) { return h.second == v.how; });
        if (same == how.end()) {
            how.push_back({v.screen, v.how});
        } else {
            // Two screens with the same explanation end up as "first, second: text" in one line
            // instead of repeating the text.
            same->first += ", " + v.screen;
        }
    }
    std::vector<std::string> howLines;
    for (const auto& [screens, text] : how) {
        howLines.push_back(screens + ": " + text);
    }
    std::string body = SvgChart::legend(series);
    body += SvgChart::bars("videos", series, rows);
    body += "<h3>How these are counted</h3>" + lines(howLines);
    return section("videos", "Rewarded videos: offers and completions by screen",
                   "Where players are offered a video, and how often one is watched to the end.",
                   body);
}

std::string coinsSection(const AnalyticsReport& r) {
    std::vector<Group> earned;
    std::vector<Group> spent;
    std::vector<std::string> how;
    // Each source goes into the earned or the spent chart, but the explanations of both go into
    // one list, in the report's order.
    for (const auto& c : r.coins) {
        std::optional<double> coins;
        if (c.coins) {
            coins = static_cast<double>(*c.coins);
        }
        // A source without a known amount still gets a row: its caption tells how often it
        // occurred, and the empty value is covered by "amount not recorded".
        Group g{c.source, {coins}, plural(c.times, "time", "times"), "amount not recorded"};
        (c.earned ? earned : spent).push_back(std::move(g));
        how.push_back(c.source + ": " + c.how + ".");
    }
    std::string body = "<h3>Earned</h3>";
    body += SvgChart::bars("coins-earned", {{"coins earned", kWon}}, earned);
    body += "<h3>Spent</h3>";
    // With no spending sources, a sentence replaces the chart. The earned chart has no such branch
    // and is requested even when there are no rows.
    if (spent.empty()) {
        body += note("No spending was recorded.");
    } else {
        body += SvgChart::bars("coins-spent", {{"coins spent", kFailed}}, spent);
    }
    body += "<h3>How these are counted</h3>" + lines(how);
    body += "<h3>Not recorded by any event</h3>" + lines(r.coinsNotRecorded);
    return section("coins", "Coins earned and spent, by source",
                   "Only what the events carry: the balance itself is not reported.", body);
}

std::string daysSection(const AnalyticsReport& r) {
    std::string body;
    if (r.days.empty()) {
        body = note("No session carries a readable time.");
    } else {
        std::vector<Group> groups;
        for (const auto& d : r.days) {
            // Drops the first five characters, which shortens YYYY-MM-DD to MM-DD for the axis;
            // the note below gives the full first and last day. A date of fewer than five
            // characters would make substr throw.
            groups.push_back({d.date.substr(5), {static_cast<double>(d.sessions)}, "", ""});
        }
        body += SvgChart::columns("sessions-per-day", {{"sessions", kSession}}, groups, false);
        // Reads the first and last entries, which is valid only in this branch, where the list is
        // not empty. The wording relies on the days being in ascending order.
        body +=
            note("Days in UTC, from " + r.days.front().date + " to " + r.days.back().date + ".");
    }
    // Outside the branch above, as is the note on undated sessions, so both can appear even when
    // there is no day to chart.
    if (r.daysLeftOut > 0) {
        body += note(plural(r.daysLeftOut, "earlier day is", "earlier days are") +
                     " left out of the chart.");
    }
    if (r.sessionsWithoutDate > 0) {
        body += note(plural(r.sessionsWithoutDate, "session has", "sessions have") +
                     " no readable time and no day.");
    }
    return section("days", "Sessions per day",
                   "A session is one run of the game: it starts with the analytics login the "
                   "game sends at each launch, or after half an hour without events.",
                   body);
}

std::string choicesSection(const AnalyticsReport& r) {
    // When neither kind of choice was recorded, one sentence stands in for the section's charts.
    // With only one kind recorded, the other loses its heading and chart below.
    if (r.riders.empty() && r.missions.empty()) {
        return section("choices", "Riders and missions chosen", "",
                       note("No rider or mission choice was recorded yet: the rider and mission "
                            "selections report them as players pick."));
    }
    // Both charts have a single series and differ only in id, data, name and colour; captions stay
    // empty because the bars carry the counts.
    auto chart = [](const char* id, const std::vector<AnalyticsReport::Count>& counts,
                    const char* series, const char* color) {
        std::vector<Group> rows;
        for (const auto& c : counts) {
            rows.push_back({c.label, {static_cast<double>(c.count)}, "", ""});
        }
        return SvgChart::bars(id, {{series, color}}, rows);
    };
    std::string body;
    if (!r.riders.empty()) {
        body += "<h3>Riders</h3>" + chart("riders", r.riders, "times chosen", kRider);
    }
    if (!r.missions.empty()) {
        body += "<h3>Missions</h3>" + chart("missions", r.missions, "times chosen", kSession);
    }
    return section("choices", "Riders and missions chosen",
                   "How often each rider and each mission was picked in the selection screens.",
                   body);
}

std::string eventsSection(const AnalyticsReport& r) {
    std::string body =
        "<div class=\"scroll\"><table><tr><th>Event</th><th>Source</th>"
        "<th>Stored</th><th>In the event log</th></tr>";
    // Cuts from the end, so it drops the rarest names only because the report lists events by
    // falling frequency. With 310 names, 300 are shown and the note counts 10.
    const std::size_t shown = std::min(r.events.size(), kMostEventNames);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& e = r.events[i];
        // An event logged 5 times but stored 3 times is marked. The reverse is not, since an event
        // may be stored without ever passing through the log.
        const bool missing = e.logged > e.stored;
        // An empty name gets a visible placeholder, as the cell would otherwise look broken. The
        // last column shows a dash only when the event does not log and has no log lines; one that
        // logs but has none shows 0.
        body += std::string("<tr") + (missing ? " class=\"warn\"" : "") + "><td class=\"name\">" +
                (e.name.empty() ? "<i>(empty name)</i>" : esc(e.name)) + "</td><td>" +
                esc(e.source) + "</td><td>" + num(e.stored) + "</td><td>" +
                (e.logs || e.logged > 0 ? num(e.logged) : "\xE2\x80\x93") + "</td></tr>";
    }
    body += "</table></div>";
    if (r.events.size() > shown) {
        body += note(plural(static_cast<long long>(r.events.size() - shown), "rarer event name is",
                            "rarer event names are") +
                     " left out.");
    }
    body += note(
        "The event log holds every custom event the screens built; the sink holds what "
        "the analytics services delivered. Marked rows were logged more often than "
        "stored.");
    return section("events", "Event names", "Every event in the data, most frequent first.", body);
}

// Closes the page with and without data. Naming both source files, with "(missing)" where one was
// not found, shows which data folder and which half of the data the figures rest on.
std::string footer(const AnalyticsReport& r) {
    std::string out = "<footer><p>Built from " + esc(r.sinkFile.string()) +
                      (r.sinkFound ? "" : " (missing)") + " and " + esc(r.eventLogFile.string()) +
                      (r.eventLogFound ? "" : " (missing)") + ".</p><ul>";
    out += "<li>Times are those the sink stamped, in UTC.</li>";
    out +=
        "<li>Level figures come from the engine's level events (\"LevelPlayed\", "
        "\"LevelFailed\", \"LevelComplete\"); deaths, pauses and the screens from the mobile "
        "analytics events.</li>";
    out += "<li>A revive is a fail panel followed by another result in the same play.</li>";
    return out + "</ul></footer>\n";
}

}  // namespace

// Builds the whole page in memory and returns it; writing it out is left to the caller. The order
// of the calls below is the order on the page.
std::string ReportPage::render(const AnalyticsReport& r) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>Moto Pursuit \xC2\xB7 player analytics</title><style>";
    page += kStyle;
    page += "</style></head><body>\n";
    page += header(r);
    page += "<main>\n";
    // Comes before the test for data, so a page without figures still shows why nothing could be
    // read; the text of the empty page points to these lines.
    if (!r.problems.empty()) {
        page += section("problems", "What could not be read",
                        "The report shows everything else; these parts of the data are missing "
                        "from it.",
                        lines(r.problems), "problems");
    }
    // Returns early with a complete document, so this branch closes the main element and adds the
    // footer itself. A change to the page's ending has to be made here and at the end of the
    // function.
    if (!r.hasData()) {
        // Tells an unused data folder from an unreadable one: without problems the reader is
        // advised to play first, with problems to look at the lines above.
        page += r.problems.empty()
                    ? "<section id=\"no-data\" class=\"empty\"><h2>No analytics recorded yet</h2>"
                      "<p class=\"intro\">The data folder holds no stored events and no "
                      "event-log lines. Play the game (or run a play script) with this data "
                      "folder, then build the report again.</p></section>\n"
                    : "<section id=\"no-data\" class=\"empty\"><h2>No events could be read</h2>"
                      "<p class=\"intro\">Nothing in the data folder could be read as an "
                      "event; the lines above say why.</p></section>\n";
        page += "</main>\n" + footer(r) + "</body></html>\n";
        return page;
    }
    // Gathered first, so that the heading is left out when there is nothing to point out.
    const std::vector<std::string> info = notices(r);
    if (!info.empty()) {
        page += section("notices", "Worth knowing", "", lines(info), "notices");
    }
    page += tiles(r);
    page += funnelSection(r);
    page += levelsSection(r);
    page += lossesSection(r);
    page += videosSection(r);
    page += coinsSection(r);
    page += daysSection(r);
    page += choicesSection(r);
    page += eventsSection(r);
    page += "</main>\n" + footer(r) + "</body></html>\n";
    return page;
}

}  // namespace game
