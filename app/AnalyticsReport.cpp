/*
 * Turns the stored analytics rows and the lines of the event log into one report on sessions,
 * levels, videos, coins and choices. Rows are parsed into events, events are split into sessions,
 * and each session is replayed to find its plays: a start, the results shown, and the end. The
 * engine's level events decide the plays of a session when it has them; otherwise the mobile level
 * events stand in. The replay fills per-level tallies and event counters that the later fill steps
 * read, so it has to come first. Faulty rows are counted rather than dropped, and each kind of
 * fault becomes one line among the report's problems.
 */
#include "app/AnalyticsReport.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "platform/analytics/AnalyticsNames.h"
#include "platform/core/Log.h"

namespace game {
namespace {

namespace names = platform::analytics_names;
using Json = nlohmann::json;

// The sources the sink marks its rows with.
constexpr std::string_view kMobile = "mobile";
constexpr std::string_view kEngine = "engine";

// The engine's own level events, each with the parameter "level".
constexpr std::string_view kLevelPlayed = "LevelPlayed";
constexpr std::string_view kLevelFailed = "LevelFailed";
constexpr std::string_view kLevelComplete = "LevelComplete";
constexpr std::string_view kLevelParameter = "level";

// The screens' event names: a fixed name, or prefix + number + suffix.
constexpr std::string_view kConsentOpened = "UserConsent_Screen_Opened";
constexpr std::string_view kConsentYes = "UserConsent_Yes_BtnClicked";
constexpr std::string_view kConsentNo = "UserConsent_No_BtnClicked";
constexpr std::string_view kMainMenuOpened = "MainMenu_Screen_Opened";
constexpr std::string_view kRiderSelectionOpened = "PlayerSelection_Screen_Opened";
constexpr std::string_view kMissionSelectionOpened = "MissionSelection_Screen_Opened";
constexpr std::string_view kLevelSelectionOpened = "LevelSelection_Screen_Opened";
constexpr std::string_view kRemoveAdsPurchased = "MainMenu_RemoveAds_Purchased";
constexpr std::string_view kGamePlayLevel = "GamePlay_Level_";
constexpr std::string_view kStarted = "_Started";
constexpr std::string_view kCompleted = "_Completed";
constexpr std::string_view kFailed = "_Failed";
constexpr std::string_view kPaused = "_Paused";
constexpr std::string_view kSelected = "_Selected";
constexpr std::string_view kLevelChosen = "LevelSelection_LevelNo_";
constexpr std::string_view kMissionChosen = "MissionSelection_MissionNo_";
constexpr std::string_view kRiderChosen = "PlayerSelection_PlayerNo_";
constexpr std::string_view kPurchased = "_Purchased";

// The ad-outcome report of the predefined events and its three string parameters.
constexpr std::string_view kAdReport = "ConsoliAdAnalyticsEvent";
constexpr std::string_view kAdType = "ConsoliAdType";
constexpr std::string_view kAdScene = "ConsoliSceneIdentifier";
constexpr std::string_view kAdOutcome = "ConsoliAdEventType";

// The mobile events that are not custom events, and so never get an event-log line.
bool predefined(std::string_view name) {
    static constexpr std::string_view kNames[] = {
        names::kEventLogin,
        names::kEventLevelStart,
        names::kEventLevelEnd,
        names::kEventPostScore,
        names::kEventEarnVirtualCurrency,
        names::kEventSpendVirtualCurrency,
        names::kEventLevelUp,
        names::kEventUnlockAchievement,
        names::kEventAppOpen,
        names::kEventTutorialBegin,
        names::kEventTutorialComplete,
        names::kEventScreenView,
        kAdReport,
    };
    // Compares whole names, case included. A mobile name outside the list counts as custom, which
    // is how fillEventNames decides whether a log line is expected for it.
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

constexpr std::size_t kDigitsAtMost = 9;  // keeps a number inside an int

// n of a name prefix + n + suffix (n decimal digits); nothing for any other name.
std::optional<int> numbered(std::string_view name, std::string_view prefix,
                            std::string_view suffix) {
    // The strict size test demands at least one digit and keeps prefix and suffix from
    // overlapping. "GamePlay_Level__Started" has 23 characters, exactly prefix (15) plus suffix
    // (8), and yields nothing.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix)) {
        return std::nullopt;
    }
    // For "GamePlay_Level_12_Started", 25 characters long, this takes 25 - 15 - 8 = 2 characters
    // from position 15: "12".
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Signs, spaces and ten or more digits are refused; leading zeros pass, so "007" gives 7.
    if (digits.size() > kDigitsAtMost ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // The result of from_chars needs no check: the text is one to nine digits by now, and
    // 999999999 fits a 32-bit int.
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February belong to the March-based year before.
    y -= m <= 2;
    // Subtracting 399 first makes the division round down for negative years, so that the year of
    // the era stays within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Maps March to 0 and February to 11. For m > 2 the -3 wraps in unsigned arithmetic and the
    // sum wraps back, so May gives 5 - 3 = 2.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, written as YYYY-MM-DD. Day 19844 becomes 739312 after the shift,
// which is era 5 and day of era 8827; from that come year 24 of the era, day of year 61, month
// index 2 and day 1: "2024-05-01".
std::string civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days gathered so far before dividing by 365; without these corrections
    // the last days of long stretches would slip into the next year. For 8827: (8827 - 6 + 0 - 0)
    // / 365 = 24.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Turns the March-based index back into a calendar month: 0 to 9 are March to December, 10 and
    // 11 are January and February. Those two belong to the next calendar year, hence the y + (m <=
    // 2) below.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y + (m <= 2)), m,
                  d);
    return text;
}

// Reads exactly length digits starting at a position. It returns false when the text is too short
// or holds another character, and out may then hold a partial value, so callers use it only after
// true.
bool readNumber(std::string_view text, std::size_t at, std::size_t length, unsigned& out) {
    if (at + length > text.size()) {
        return false;
    }
    out = 0;
    for (std::size_t i = at; i < at + length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

// Seconds since 1970 of the sink's time stamps, "2024-05-01T12:34:56.789Z".
std::optional<double> parseUtc(std::string_view t) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    // The size test has to stand first: it guards the fixed positions indexed after it. Twenty
    // characters are the shortest form, "2024-05-01T12:34:56Z".
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' ||
        t[16] != ':' || t.back() != 'Z' || !readNumber(t, 0, 4, year) ||
        !readNumber(t, 5, 2, month) || !readNumber(t, 8, 2, day) || !readNumber(t, 11, 2, hour) ||
        !readNumber(t, 14, 2, minute) || !readNumber(t, 17, 2, second)) {
        return std::nullopt;
    }
    // Only two lengths are accepted: 24 with exactly three digits of milliseconds, and 20 with
    // none.
    if (t.size() == 24) {
        if (t[19] != '.' || !readNumber(t, 20, 3, millis)) {
            return std::nullopt;
        }
    } else if (t.size() != 20) {
        return std::nullopt;
    }
    // Second 60 is let through because UTC time stamps can carry a leap second; it counts as the
    // first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    const std::int64_t days = daysFromCivil(year, month, day);
    return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second +
           millis / 1000.0;
}

// The UTC day number of a time. Integer division rounds toward zero, so negative times are shifted
// first to round down: -1 gives (-1 - 86399) / 86400 = -1, the day before 1970-01-01, and not 0.
std::int64_t dayOf(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds);
    return (whole >= 0 ? whole : whole - 86399) / 86400;
}

// Formats a time as date, hour and minute in UTC, cutting off the seconds. A time 45296 seconds
// into day 19844 gives 45296 / 3600 = 12 and 45296 / 60 % 60 = 34, so "2024-05-01 12:34".
std::string shownTime(double seconds) {
    const std::int64_t day = dayOf(seconds);
    const auto inDay = static_cast<int>(static_cast<std::int64_t>(seconds) - day * 86400);
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d", inDay / 3600, inDay / 60 % 60);
    return civilFromDays(day) + text;
}

// Counts rows with one kind of fault and names the first.
struct Fault {
    int count = 0;
    std::int64_t firstId = 0;
    void add(std::int64_t id) {
        if (count++ == 0) {
            firstId = id;
        }
    }
};

// One sink row, parsed. It points at the row instead of copying it, so the sink's contents must
// outlive it. A row with a bad time or bad parameters is still an event, with an empty time or an
// empty object.
struct Event {
    const platform::AnalyticsRow* row = nullptr;
    std::optional<double> time;
    Json params = Json::object();
    bool mobile = false;
    bool engine = false;

    bool is(std::string_view source, std::string_view name) const {
        return row->source == source && row->name == name;
    }
    // Accepts JSON integers only: 3 is read, while 3.0, "3" and a missing key give nothing.
    std::optional<std::int64_t> integer(std::string_view key) const {
        auto it = params.find(key);
        if (it == params.end() || !it->is_number_integer()) {
            return std::nullopt;
        }
        return it->get<std::int64_t>();
    }
    // A missing key and a value that isn't a string both give an empty string, so callers can't
    // tell these apart from a parameter that is empty.
    std::string text(std::string_view key) const {
        auto it = params.find(key);
        return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
    }
};

// The events of one run of the game, in sink order. The pointers refer to the builder's event
// list, which must not grow or move once sessions exist.
struct Session {
    std::vector<const Event*> events;
    bool mobile = false;
    // Set when the session holds at least one engine level event. It decides which source opens
    // plays and adds results in playSession, so that a level reported by both isn't counted twice.
    bool engineLevels = false;
};

// Why a fail panel was shown. It has no meaning for a win, where closeAttempt doesn't look at it.
enum class Cause { Death, TimeUp, Unknown };

struct Result {
    bool win = false;
    std::optional<double> time;
    Cause cause = Cause::Unknown;
};

// One play of a level: from its start until the next start, a result for another level, or the end
// of the session. It can hold several results, since a revive continues the same play after a
// fail. Without a known start it has no start time and adds nothing to the durations.
struct Attempt {
    int level = 0;
    std::optional<double> start;
    std::vector<Result> results;
    // A mobile death has arrived that no fail panel has used yet. Each engine fail clears it, so
    // one death explains one panel.
    bool deathSinceResult = false;
    // The mobile service reported this play's start, so it was delivering: a fail panel
    // without a death reported before it is then a time-up, not a death that went unsent.
    bool mobileSeen = false;
};

// Fills a report in one pass over the data. The counters add up across sessions and the fill steps
// append to the report's lists, so a builder is meant for a single run on a fresh report, which it
// holds by reference.
class Builder {
public:
    explicit Builder(AnalyticsReport& report) : r_(report) {}

    // The order matters. Sessions point into the finished event list, and the replay fills the
    // level tallies and counters that the funnel, levels, videos and coins read. Faults come last
    // because the replay still adds to them, namely engine level events without a number.
    void run(const platform::AnalyticsSinkReader::Contents& sink,
             const EventLogReader::Contents& log) {
        readEvents(sink);
        splitSessions();
        for (const Session& s : sessions_) {
            playSession(s);
        }
        fillFunnel();
        fillLevels();
        fillVideos();
        fillCoins();
        fillDays();
        fillChoices();
        fillEventNames(log);
        reportFaults();
    }

private:
    void readEvents(const platform::AnalyticsSinkReader::Contents& sink) {
        events_.reserve(sink.rows.size());
        std::optional<double> first;
        std::optional<double> last;
        for (const platform::AnalyticsRow& row : sink.rows) {
            Event e;
            e.row = &row;
            e.mobile = row.source == kMobile;
            e.engine = row.source == kEngine;
            if (!e.mobile && !e.engine) {
                unknownSource_.add(row.id);
                if (firstUnknownSource_.empty()) {
                    firstUnknownSource_ = row.source;
                }
            }
            e.time = parseUtc(row.time);
            if (!e.time) {
                badTime_.add(row.id);
            } else {
                // The report's range uses the earliest and latest readable times, not those of the
                // first and last row, so rows out of order don't distort it.
                first = first ? std::min(*first, *e.time) : *e.time;
                last = last ? std::max(*last, *e.time) : *e.time;
            }
            if (!row.params.empty()) {
                // Parsing with exceptions turned off gives a discarded value on malformed text.
                // That isn't an object, so broken text and valid JSON such as an array end in the
                // same fault. Empty parameters are no fault.
                Json parsed = Json::parse(row.params, nullptr, false);
                if (parsed.is_object()) {
                    e.params = std::move(parsed);
                } else {
                    badParams_.add(row.id);
                }
            }
            events_.push_back(std::move(e));
        }
        if (first) {
            r_.firstTime = shownTime(*first);
            r_.lastTime = shownTime(*last);
        }
    }

    // Cuts the event list into runs. A mobile login opens a new session whatever the time; apart
    // from that, one opens at the first event or after too long a pause. Each event lands in
    // exactly one session, which lets the replay count every level event once.
    void splitSessions() {
        std::optional<double> lastTime;
        for (const Event& e : events_) {
            if (e.is(kMobile, names::kEventLogin)) {
                Session next;
                // A run started straight in a level stores that level's start before the mobile
                // service is ready to send the login (three frames later): that one start
                // belongs to the new run.
                if (!sessions_.empty() && e.time) {
                    auto& prev = sessions_.back().events;
                    const Event* p = prev.back();
                    // Only the very last event before the login can move, and only if both times
                    // are known and the login isn't earlier than the start. Any other event in
                    // between leaves the start with the old run.
                    if (p->is(kEngine, kLevelPlayed) && p->time && *e.time >= *p->time &&
                        *e.time - *p->time <= AnalyticsReport::kLoginLagSeconds) {
                        // The start goes in ahead of the login, so the replay has the play open
                        // before it meets the rest of the new run.
                        next.events.push_back(p);
                        prev.pop_back();
                        // A session left with no events is removed. It would inflate the session
                        // count, and the back() call above relies on no session being empty.
                        if (prev.empty()) {
                            sessions_.pop_back();
                        }
                    }
                }
                sessions_.push_back(std::move(next));
            } else if (sessions_.empty() ||
                       (e.time && lastTime &&
                        *e.time - *lastTime > AnalyticsReport::kSessionGapSeconds)) {
                sessions_.emplace_back();
            }
            sessions_.back().events.push_back(&e);
            if (e.time) {
                lastTime = e.time;
            }
        }
        // A separate pass, because the replay must know from a session's first event whether
        // engine level events occur anywhere in it.
        for (Session& s : sessions_) {
            for (const Event* e : s.events) {
                s.mobile = s.mobile || e->mobile;
                s.engineLevels = s.engineLevels || (e->engine && levelEvent(*e));
            }
            if (!s.mobile) {
                ++r_.sessionsWithoutMobile;
            }
        }
        r_.sessions = static_cast<int>(sessions_.size());
    }

    static bool levelEvent(const Event& e) {
        const std::string& n = e.row->name;
        return n == kLevelPlayed || n == kLevelFailed || n == kLevelComplete;
    }

    // Finds or creates the tally of a level. The first call for a number inserts an empty entry,
    // so a level can exist here without having been played; fillLevels sorts those out.
    AnalyticsReport::Level& level(int number) {
        AnalyticsReport::Level& l = levels_[number];
        l.number = number;
        return l;
    }

    // The level number of an engine level event; nothing (and one more fault) without one.
    std::optional<int> engineLevel(const Event& e) {
        std::optional<std::int64_t> n = e.integer(kLevelParameter);
        // The JSON integer may be wider than an int, so the range is checked before the cast below
        // narrows it.
        if (!n || *n < INT32_MIN || *n > INT32_MAX) {
            noLevel_.add(e.row->id);
            return std::nullopt;
        }
        return static_cast<int>(*n);
    }

    // Replays one session as a small state machine with at most one open play. Example with engine
    // events: mobile start 3, LevelPlayed 3, mobile fail 3, LevelFailed 3, LevelFailed 3. The play
    // opens with the mobile service seen; the first fail panel has a death before it and is a
    // Death, the second has none and is a TimeUp. Both belong to one play, which counts as one
    // failed play with one revive.
    void playSession(const Session& s) {
        std::optional<Attempt> open;
        bool screenLevels = false;
        // The level of a mobile level start that no play has claimed yet. Once the service is
        // ready the level controller reports its start to it before the engine's own event;
        // before that, the start waits in the manager's backlog and comes after.
        std::optional<int> unclaimedStart;
        auto finish = [&] {
            if (open) {
                closeAttempt(*open);
                open.reset();
            }
        };
        // Gives the play that a result belongs to. If none is open for that level, the current one
        // is closed and a play without a start is made up, so the result isn't lost; such cases
        // are counted. The reference points into the open play and holds only until that play is
        // closed or replaced.
        auto attemptFor = [&](int number) -> Attempt& {
            if (!open || open->level != number) {
                finish();
                open = Attempt{number, std::nullopt, {}, false, false};
                ++r_.resultsWithoutStart;
            }
            return *open;
        };
        auto start = [&](int number, std::optional<double> time) {
            finish();
            // A waiting mobile start counts for this play only if its level matches. It is then
            // forgotten in either case, so a stale start can't vouch for a later play.
            open = Attempt{number, time, {}, false, unclaimedStart == number};
            unclaimedStart.reset();
        };
        for (const Event* e : s.events) {
            const std::string& name = e->row->name;
            if (e->engine && levelEvent(*e)) {
                std::optional<int> n = engineLevel(*e);
                if (!n) {
                    // Without a level number the event can't be tied to a play. engineLevel has
                    // already counted the fault, and the open play stays as it is.
                    continue;
                }
                if (name == kLevelPlayed) {
                    ++startEvents_;
                    start(*n, e->time);
                } else if (name == kLevelComplete) {
                    ++winEvents_;
                    attemptFor(*n).results.push_back({true, e->time, Cause::Unknown});
                } else {
                    Attempt& a = attemptFor(*n);
                    // A death since the last result explains the panel. Without one it is a
                    // time-up if the mobile service was seen delivering for this play, and
                    // otherwise the cause stays open, since the death report may not have been
                    // sent.
                    const Cause cause = a.deathSinceResult ? Cause::Death
                                        : a.mobileSeen     ? Cause::TimeUp
                                                           : Cause::Unknown;
                    a.results.push_back({false, e->time, cause});
                    a.deathSinceResult = false;
                }
                continue;
            }
            if (!e->mobile) {
                continue;
            }
            // Notes any mobile event of a level's screen, even one whose name matches none of the
            // forms below, for the count of sessions that lack engine events.
            screenLevels = screenLevels || name.starts_with(kGamePlayLevel);
            if (auto n = numbered(name, kGamePlayLevel, kStarted)) {
                ++mobileStarts_;
                // With no engine events in the session the mobile start opens the play itself.
                // Otherwise it only confirms that the service was delivering: for the open play if
                // that has the same level and isn't confirmed yet, or else for the next one.
                if (!s.engineLevels) {
                    start(*n, e->time);
                    open->mobileSeen = true;
                } else if (open && open->level == *n && !open->mobileSeen) {
                    open->mobileSeen = true;
                } else {
                    unclaimedStart = *n;
                }
            } else if (auto n = numbered(name, kGamePlayLevel, kCompleted)) {
                ++mobileWins_;
                // When the engine reports levels, its own event adds the win; adding it here too
                // would give the play a second result and make an earlier fail look revived.
                if (!s.engineLevels) {
                    attemptFor(*n).results.push_back({true, e->time, Cause::Unknown});
                }
            } else if (auto n = numbered(name, kGamePlayLevel, kFailed)) {
                // Deaths are tallied here for each mobile fail event, with or without engine
                // events. That is why closeAttempt counts time-ups and unknown causes but not
                // deaths.
                ++level(*n).deaths;
                if (!s.engineLevels) {
                    // Without the engine's events only deaths are seen: a time-up sends nothing.
                    attemptFor(*n).results.push_back({false, e->time, Cause::Death});
                } else if (open && open->level == *n) {
                    // Only marks the open play; the result itself comes with the engine's
                    // LevelFailed, which turns the mark into its cause.
                    open->deathSinceResult = true;
                }
            } else if (auto n = numbered(name, kGamePlayLevel, kPaused)) {
                ++level(*n).pauses;
            }
        }
        // The end of the session closes the last play. One still without a result is counted as
        // left.
        finish();
        if (!s.engineLevels && screenLevels) {
            ++r_.sessionsWithoutEngineLevels;
        }
    }

    // Books a finished play under its level. Each play raises exactly one of won, failed and left,
    // so these three add up to plays. Results of fail, fail, win give one won play, two fail
    // panels and two revives, and no failed play.
    void closeAttempt(const Attempt& a) {
        AnalyticsReport::Level& l = level(a.level);
        ++l.plays;
        const auto win =
            std::find_if(a.results.begin(), a.results.end(), [](const Result& x) { return x.win; });
        // A win anywhere among the results makes the play a won one, timed from the start to the
        // first win, revives included.
        if (win != a.results.end()) {
            ++l.won;
            if (a.start && win->time && *win->time >= *a.start) {
                l.secondsToWin += *win->time - *a.start;
                ++l.timedWins;
            }
        } else if (!a.results.empty()) {
            ++l.failed;
            // A failed play is timed up to its last fail panel. Plays with a missing time, or with
            // a result before the start, are left out of both the sum and its count, which keeps
            // the average consistent.
            const Result& last = a.results.back();
            if (a.start && last.time && *last.time >= *a.start) {
                l.secondsToFail += *last.time - *a.start;
                ++l.timedFails;
            }
        } else {
            ++l.left;
        }
        for (std::size_t i = 0; i < a.results.size(); ++i) {
            const Result& x = a.results[i];
            if (x.win) {
                continue;
            }
            ++failPanels_;
            // Another result after a fail means that the play went on, which counts as a revive;
            // the last fail of a play has none.
            if (i + 1 < a.results.size()) {
                ++l.revives;
            }
            if (x.cause == Cause::TimeUp) {
                ++l.timeUps;
            } else if (x.cause == Cause::Unknown) {
                ++l.unknownFails;
            }
        }
    }

    int countNamed(std::string_view name, std::string_view source = kMobile) const {
        return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                              [&](const Event& e) { return e.is(source, name); }));
    }

    // For each step, counts the sessions that reached it and the events themselves. A session
    // counts once for a step however often the event occurs, and steps are tested independently,
    // so a later step can have more sessions than an earlier one.
    void fillFunnel() {
        struct Step {
            const char* label;
            bool (*reached)(const Event&);
        };
        static constexpr Step kSteps[] = {
            {"Consent screen", [](const Event& e) { return e.is(kMobile, kConsentOpened); }},
            {"Main menu", [](const Event& e) { return e.is(kMobile, kMainMenuOpened); }},
            {"Level started",
             [](const Event& e) {
                 return e.is(kEngine, kLevelPlayed) ||
                        (e.mobile && numbered(e.row->name, kGamePlayLevel, kStarted));
             }},
            {"Level completed",
             [](const Event& e) {
                 return e.is(kEngine, kLevelComplete) ||
                        (e.mobile && numbered(e.row->name, kGamePlayLevel, kCompleted));
             }},
        };
        // Must keep the order of kSteps, as both are read with the same index. Starts and wins use
        // the engine's count if there is one and fall back to the mobile count; adding the two
        // would count levels reported by both twice.
        const int eventCounts[] = {countNamed(kConsentOpened), countNamed(kMainMenuOpened),
                                   startEvents_ > 0 ? startEvents_ : mobileStarts_,
                                   winEvents_ > 0 ? winEvents_ : mobileWins_};
        for (std::size_t i = 0; i < std::size(kSteps); ++i) {
            AnalyticsReport::FunnelStep step{kSteps[i].label, 0, eventCounts[i]};
            for (const Session& s : sessions_) {
                if (std::any_of(s.events.begin(), s.events.end(),
                                [&](const Event* e) { return kSteps[i].reached(*e); })) {
                    ++step.sessions;
                }
            }
            r_.funnel.push_back(step);
        }
        r_.consentYes = countNamed(kConsentYes);
        r_.consentNo = countNamed(kConsentNo);
    }

    void fillLevels() {
        for (const Event& e : events_) {
            if (!e.mobile) {
                continue;
            }
            if (auto n = numbered(e.row->name, kLevelChosen, kSelected)) {
                ++level(*n).chosen;
            }
        }
        // Called only to create the missing entries, so that each regular level appears in the
        // report even if nobody played it.
        for (int n = 1; n <= AnalyticsReport::kLevels; ++n) {
            level(n);
        }
        // The map is ordered, so levels come out by rising number. Numbers outside the regular
        // range are listed only if something was recorded. The tallies are copied here, so changes
        // to them after this step wouldn't reach the report.
        for (const auto& [number, l] : levels_) {
            if ((number >= 1 && number <= AnalyticsReport::kLevels) || l.hasData()) {
                r_.levels.push_back(l);
            }
        }
    }

    // Builds the video table from three kinds of evidence: fail panels and revives found by the
    // replay, openings of the menu screens, and ad-outcome reports grouped by scene. A figure that
    // a source can't supply is left empty instead of 0, so that unknown isn't taken for none.
    void fillVideos() {
        int revives = 0;
        for (const auto& [number, l] : levels_) {
            revives += l.revives;
        }
        r_.videos.push_back({"Level (fail panels)", failPanels_, revives, std::nullopt,
                             std::nullopt,
                             "Each fail panel offers a revive by video; another result in the "
                             "same play shows that a video was watched to the end. A revive "
                             "after which the player left without a result is not seen."});
        const std::pair<const char*, std::string_view> menus[] = {
            {"Main menu", kMainMenuOpened},
            {"Rider selection", kRiderSelectionOpened},
            {"Mission selection", kMissionSelectionOpened},
            {"Level selection", kLevelSelectionOpened},
        };
        for (const auto& [label, opened] : menus) {
            r_.videos.push_back({label, std::nullopt, std::nullopt, std::nullopt,
                                 countNamed(opened),
                                 "The screen sends no event for its video offer or its reward; "
                                 "only its openings are counted."});
        }
        // The predefined ad-outcome reports, should a screen send them.
        struct Outcomes {
            int clicked = 0;
            int watched = 0;
            int failed = 0;
        };
        std::map<std::string, Outcomes> byScene;
        for (const Event& e : events_) {
            if (!e.is(kMobile, kAdReport) || e.text(kAdType) != "Rewarded") {
                continue;
            }
            Outcomes& o = byScene[e.text(kAdScene)];
            const std::string outcome = e.text(kAdOutcome);
            // The comparison adds 1 or 0; an outcome other than these three still creates the
            // scene's row but changes no figure.
            o.clicked += outcome == "Clicked";
            o.watched += outcome == "Watched";
            o.failed += outcome == "Failed";
        }
        for (const auto& [scene, o] : byScene) {
            r_.videos.push_back({"Ad reports: " + (scene.empty() ? "(no scene)" : scene), o.clicked,
                                 o.watched, o.failed, std::nullopt,
                                 "From the ad-outcome reports: offers are clicks on the offer, "
                                 "completions are videos watched to the end."});
        }
    }

    // Lists coin movements: the reward for wins, computed from the number of success panels, then
    // the earnings and spending reported by currency events, then purchases, whose price isn't
    // known.
    void fillCoins() {
        const int wins = winEvents_ > 0 ? winEvents_ : mobileWins_;
        r_.coins.push_back({"Levels won", true,
                            static_cast<std::int64_t>(wins) * AnalyticsReport::kLevelReward, wins,
                            std::to_string(AnalyticsReport::kLevelReward) +
                                " coins for each success panel shown"});
        std::map<std::string, AnalyticsReport::CoinSource> reported;
        std::map<std::string, int> purchases;
        for (const Event& e : events_) {
            if (!e.mobile) {
                continue;
            }
            const std::string& name = e.row->name;
            const bool earn = name == names::kEventEarnVirtualCurrency;
            if (earn || name == names::kEventSpendVirtualCurrency) {
                const std::string what = earn ? e.text(names::kParameterVirtualCurrencyName)
                                              : e.text(names::kParameterItemName);
                const std::string label = (earn ? "Reported earnings" : "Reported spending") +
                                          (what.empty() ? std::string() : ": " + what);
                // The leading digit sorts all earnings before all spending in the map; it is part
                // of the key only and doesn't show in the label.
                AnalyticsReport::CoinSource& c = reported[(earn ? "1" : "2") + label];
                c.source = label;
                c.earned = earn;
                // An event without an integer value still counts as one time but adds no coins: a
                // value of 250 followed by an event without a value gives 250 coins in 2 times.
                c.coins = c.coins.value_or(0) + e.integer(names::kParameterValue).value_or(0);
                ++c.times;
                c.how = earn ? "the sum of the earn_virtual_currency events"
                             : "the sum of the spend_virtual_currency events";
            } else if (name.ends_with(kPurchased)) {
                ++purchases[name];
            }
        }
        for (auto& [key, c] : reported) {
            r_.coins.push_back(std::move(c));
        }
        for (const auto& [name, times] : purchases) {
            const std::string label =
                name == kRemoveAdsPurchased ? "Ad-free game (main menu)" : name;
            r_.coins.push_back(
                {label, false, std::nullopt, times,
                 "counted, but the price is a setting of the screen and not part of the event"});
        }
        r_.coinsNotRecorded = {
            "Coins for rewarded videos on the main menu, the rider selection and the mission "
            "selection (250 a video unless the screen sets another gift)",
            "Rider purchases in the rider selection and gun purchases in the gun selection",
            "The price of the ad-free game and of the unlock of all levels (only the purchase "
            "itself is reported)",
            "The level's coin buttons and the main menu's coin buttons",
        };
    }

    // Counts sessions per UTC day, each on the day of its first event with a readable time, so a
    // run across midnight counts once, on the earlier day. Sessions with no readable time are
    // counted apart.
    void fillDays() {
        std::map<std::int64_t, int> perDay;
        for (const Session& s : sessions_) {
            auto timed = std::find_if(s.events.begin(), s.events.end(),
                                      [](const Event* e) { return e->time.has_value(); });
            if (timed == s.events.end()) {
                ++r_.sessionsWithoutDate;
            } else {
                ++perDay[dayOf(*(*timed)->time)];
            }
        }
        if (perDay.empty()) {
            return;
        }
        const std::int64_t last = perDay.rbegin()->first;
        std::int64_t first = perDay.begin()->first;
        if (last - first + 1 > AnalyticsReport::kMaxDays) {
            // Keeps the latest days when the span is too long. If the limit were 30 and the days
            // ran from 1 to 100, from would be 100 - 30 + 1 = 71: 70 days are left out and 71 to
            // 100 are listed.
            const std::int64_t from = last - AnalyticsReport::kMaxDays + 1;
            r_.daysLeftOut = static_cast<int>(from - first);
            first = from;
        }
        // Goes through the calendar and not the map, so that days without a session appear with 0
        // instead of being skipped.
        for (std::int64_t d = first; d <= last; ++d) {
            auto it = perDay.find(d);
            r_.days.push_back({civilFromDays(d), it == perDay.end() ? 0 : it->second});
        }
    }

    // Tallies the riders and missions picked on the selection screens. The numeric map keys put 10
    // after 9, which sorting by the finished labels would not.
    void fillChoices() {
        std::map<int, int> riders;
        std::map<int, int> missions;
        for (const Event& e : events_) {
            if (!e.mobile) {
                continue;
            }
            if (auto n = numbered(e.row->name, kRiderChosen, kSelected)) {
                ++riders[*n];
            } else if (auto n = numbered(e.row->name, kMissionChosen, kSelected)) {
                ++missions[*n];
            }
        }
        for (const auto& [n, count] : riders) {
            r_.riders.push_back({"Rider " + std::to_string(n), count});
        }
        for (const auto& [n, count] : missions) {
            r_.missions.push_back({"Mission " + std::to_string(n), count});
        }
    }

    // Merges stored rows and log lines by source and name. Log lines carry no source and are
    // booked as mobile, so a name found only in the log gets an entry with 0 stored.
    void fillEventNames(const EventLogReader::Contents& log) {
        std::map<std::pair<std::string, std::string>, AnalyticsReport::EventName> all;
        for (const Event& e : events_) {
            auto& n = all[{e.row->source, e.row->name}];
            n.source = e.row->source;
            n.name = e.row->name;
            ++n.stored;
        }
        for (const EventLogReader::Line& line : log.lines) {
            auto& n = all[{std::string(kMobile), line.name}];
            n.source = kMobile;
            n.name = line.name;
            ++n.logged;
        }
        for (auto& [key, n] : all) {
            n.logs = n.source == kMobile && !predefined(n.name);
            // Only a surplus in the log counts as undelivered, taken name by name: 5 logged and 3
            // stored add 2, while a name with more stored than logged doesn't offset that.
            if (n.logged > n.stored) {
                r_.undelivered += n.logged - n.stored;
            }
            r_.events.push_back(std::move(n));
        }
        // Puts the most frequent names first, by the larger of the two counts. The stable sort
        // keeps names with equal counts in the map's order, by source and then name.
        std::stable_sort(r_.events.begin(), r_.events.end(), [](const auto& a, const auto& b) {
            return std::max(a.stored, a.logged) > std::max(b.stored, b.logged);
        });
    }

    // Adds one line per kind of fault that occurred, with its count and the id of the first row.
    // The lines follow the readers' own problems already in the report, and the sink's path must
    // be set by then.
    void reportFaults() {
        const std::string sink = r_.sinkFile.string();
        auto say = [&](const Fault& f, const std::string& what, const std::string& consequence) {
            if (f.count > 0) {
                r_.problems.push_back(sink + ": " + what + ": " + std::to_string(f.count) +
                                      " (first: event " + std::to_string(f.firstId) + "); " +
                                      consequence);
            }
        };
        say(badTime_, "events without a readable time",
            "they count in the totals only, not in sessions, days or durations");
        say(badParams_, "events whose parameters are not a JSON object",
            "their parameters are ignored");
        say(noLevel_, "engine level events without a level number",
            "they are left out of the levels");
        // The source is whatever the sink's row holds.
        say(unknownSource_,
            "events from an unknown source (\"" +
                platform::Log::printable(firstUnknownSource_, platform::Log::kMaxQuotedBytes) +
                "\")",
            "they are only listed under Event names");
    }

    AnalyticsReport& r_;
    std::vector<Event> events_;
    std::vector<Session> sessions_;
    std::map<int, AnalyticsReport::Level> levels_;
    int startEvents_ = 0;
    int winEvents_ = 0;
    int mobileStarts_ = 0;
    int mobileWins_ = 0;
    int failPanels_ = 0;
    Fault badTime_;
    Fault badParams_;
    Fault noLevel_;
    Fault unknownSource_;
    std::string firstUnknownSource_;
};

// The part as a fraction of the whole, 1 of 4 being 0.25. It is empty when the whole is 0, so a
// level without plays has no rate instead of a rate of 0.
std::optional<double> share(int part, int whole) {
    if (whole <= 0) {
        return std::nullopt;
    }
    return static_cast<double>(part) / whole;
}

// Empty when nothing was timed, which also avoids dividing by zero.
std::optional<double> average(double sum, int count) {
    if (count <= 0) {
        return std::nullopt;
    }
    return sum / count;
}

}  // namespace

// The share of all plays, those left without a result included, so success and failure rates add
// up to less than 1 when players leave.
std::optional<double> AnalyticsReport::Level::successRate() const {
    return share(won, plays);
}

std::optional<double> AnalyticsReport::Level::failureRate() const {
    return share(failed, plays);
}

std::optional<double> AnalyticsReport::Level::averageSecondsToWin() const {
    return average(secondsToWin, timedWins);
}

std::optional<double> AnalyticsReport::Level::averageSecondsToFail() const {
    return average(secondsToFail, timedFails);
}

// The remaining tallies rise only together with plays, in closeAttempt, so these four are enough
// to tell whether anything was recorded.
bool AnalyticsReport::Level::hasData() const {
    return plays > 0 || deaths > 0 || pauses > 0 || chosen > 0;
}

// Searches by level number, not by position, since the list can hold numbers outside the regular
// range. The pointer is null for an unknown level and otherwise points into this report's list, so
// it is valid only while that list is unchanged.
const AnalyticsReport::Level* AnalyticsReport::level(int number) const {
    auto it = std::find_if(levels.begin(), levels.end(),
                           [&](const Level& l) { return l.number == number; });
    return it == levels.end() ? nullptr : &*it;
}

// Builds the report from contents already read, without touching the disk itself. The readers'
// problems go in first and the paths are set before the builder runs, because its fault lines name
// the sink file and are appended to the same list.
AnalyticsReport AnalyticsReport::fromContents(const std::filesystem::path& dataFolder,
                                              const platform::AnalyticsSinkReader::Contents& sink,
                                              const EventLogReader::Contents& eventLog) {
    AnalyticsReport r;
    r.dataFolder = dataFolder;
    r.sinkFile = sink.file;
    r.eventLogFile = eventLog.file;
    r.sinkFound = sink.found;
    r.eventLogFound = eventLog.found;
    r.readUnsavedEvents = sink.readUnsavedEvents;
    r.storedEvents = sink.rows.size();
    r.loggedEvents = eventLog.lines.size();
    r.problems = sink.problems;
    r.problems.insert(r.problems.end(), eventLog.problems.begin(), eventLog.problems.end());
    Builder(r).run(sink, eventLog);
    return r;
}

AnalyticsReport AnalyticsReport::build(const std::filesystem::path& dataFolder) {
    // The contents read here are temporaries that live until the whole call has returned, long
    // enough for the builder's pointers into the sink's rows.
    return fromContents(dataFolder, platform::AnalyticsSinkReader::read(dataFolder),
                        EventLogReader::read(dataFolder));
}

}  // namespace game
