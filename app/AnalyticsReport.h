#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/EventLogReader.h"
#include "platform/analytics/AnalyticsSinkReader.h"

namespace game {

/// The figures of the analytics report, worked out from what the game keeps in its data folder:
/// the analytics sink (the mobile service's events and the engine's own) and the event log.
/// Only what the events carry is counted; where the game records nothing, the figure is left
/// empty rather than guessed, and the page says so.
///
/// How plays are read from the events (each step is one rule, written beside its code):
/// - A session is one run of the game: it starts at the mobile service's login event, which
///   the game sends once per launch when the service becomes ready, or after half an hour
///   without events. (A run whose service never became ready sends no login, so it joins the
///   session before it unless half an hour lies between them.)
/// - A play is one level start (the engine's "LevelPlayed"); its results are the level's fail
///   and success panels ("LevelFailed", "LevelComplete") until the next start or the end of the
///   session. A fail panel with a rider death ("GamePlay_Level_n_Failed") since the previous
///   result is a death; one without is a time-up when the mobile service reported the play's
///   start (so it was delivering), and of unknown cause otherwise. A result after a fail panel
///   in the same play is a revive by rewarded video.
/// The same data always gives the same figures: nothing depends on the clock of the machine
/// that builds the report.
class AnalyticsReport {
public:
    /// The mission levels, always listed even when nobody played them.
    static constexpr int kLevels = 20;
    /// Coins paid for a won level (the level controller's fixed reward).
    static constexpr int kLevelReward = 100;
    /// A pause this long between two events starts a new session.
    static constexpr double kSessionGapSeconds = 30 * 60;
    /// A level start right before a launch's login, and at most this long before it, belongs to
    /// that launch: a run started straight in a level reports the start before the mobile
    /// service is ready.
    static constexpr double kLoginLagSeconds = 10;
    /// The sessions-per-day chart shows at most this many days, the latest ones.
    static constexpr int kMaxDays = 120;

    struct FunnelStep {
        std::string label;
        /// Sessions that reached the step.
        int sessions = 0;
        /// Times the step's event was stored.
        int events = 0;
    };

    struct Level {
        int number = 0;
        /// Level starts, each one play.
        int plays = 0;
        /// Plays that reached the success panel.
        int won = 0;
        /// Plays whose last result was a fail panel.
        int failed = 0;
        /// Plays left without a result (the player quit or restarted before one).
        int left = 0;
        /// Rider deaths.
        int deaths = 0;
        /// Fail panels shown because the time ran out.
        int timeUps = 0;
        /// Fail panels whose cause was not recorded (the mobile service sent nothing then).
        int unknownFails = 0;
        /// Fail panels after which the same play had another result: a rewarded video revived.
        int revives = 0;
        int pauses = 0;
        /// Times the level was picked in the level selection.
        int chosen = 0;
        /// Sums of the seconds from the start to the result, over the plays whose two events
        /// both carry a time.
        double secondsToWin = 0;
        int timedWins = 0;
        double secondsToFail = 0;
        int timedFails = 0;

        /// Shares of the plays, 0 to 1; nothing without plays.
        std::optional<double> successRate() const;
        std::optional<double> failureRate() const;
        std::optional<double> averageSecondsToWin() const;
        std::optional<double> averageSecondsToFail() const;
        bool hasData() const;
    };

    /// One screen that offers rewarded videos. An empty value means not recorded.
    struct VideoScreen {
        std::string screen;
        std::optional<int> offers;
        std::optional<int> completions;
        std::optional<int> failures;
        /// Times the screen was opened; nothing when the screen reports no opening.
        std::optional<int> visits;
        /// How the numbers are made, or why they are missing.
        std::string how;
    };

    struct CoinSource {
        std::string source;
        bool earned = true;
        /// Nothing when the events do not carry the amount.
        std::optional<std::int64_t> coins;
        int times = 0;
        std::string how;
    };

    struct Day {
        std::string date;  // YYYY-MM-DD, UTC
        int sessions = 0;
    };

    struct Count {
        std::string label;
        int count = 0;
    };

    /// One event name as stored (per source) and as written to the event log.
    struct EventName {
        std::string source;  // "mobile", "engine" or what the file says
        std::string name;
        int stored = 0;
        int logged = 0;
        /// Whether events of this name get event-log lines: the screens' custom events do; the
        /// engine's events, the login and the predefined events do not.
        bool logs = false;
    };

    /// Reads the data folder and works the figures out.
    static AnalyticsReport build(const std::filesystem::path& dataFolder);
    /// The same from contents already read, for tests that bring their own.
    static AnalyticsReport fromContents(const std::filesystem::path& dataFolder,
                                        const platform::AnalyticsSinkReader::Contents& sink,
                                        const EventLogReader::Contents& eventLog);

    /// Whether there is any event at all, stored or logged.
    bool hasData() const { return storedEvents > 0 || loggedEvents > 0; }
    /// The level figures for `number`; nothing when it is neither a mission level nor played.
    const Level* level(int number) const;

    // Where the figures come from.
    std::filesystem::path dataFolder;
    std::filesystem::path sinkFile;
    std::filesystem::path eventLogFile;
    bool sinkFound = false;
    bool eventLogFound = false;
    /// Some events were still in the sink's -wal file: the game runs or stopped abruptly.
    bool readUnsavedEvents = false;
    std::size_t storedEvents = 0;
    std::size_t loggedEvents = 0;
    /// The first and last stored time, "YYYY-MM-DD HH:MM" UTC; empty without times.
    std::string firstTime;
    std::string lastTime;
    /// What could not be read or understood, one line each.
    std::vector<std::string> problems;

    int sessions = 0;
    /// Sessions in which the mobile service delivered nothing: their screens' events are
    /// missing.
    int sessionsWithoutMobile = 0;
    /// Sessions whose plays are known only from the screens' events, without the engine's
    /// level events: a time-up sends no screen event, so their time-ups are not seen.
    int sessionsWithoutEngineLevels = 0;
    /// Level results that came without a recorded level start.
    int resultsWithoutStart = 0;
    std::vector<FunnelStep> funnel;
    int consentYes = 0;
    int consentNo = 0;
    /// Levels 1 to kLevels, then any other level that has data, in order.
    std::vector<Level> levels;
    std::vector<VideoScreen> videos;
    std::vector<CoinSource> coins;
    /// Ways coins change that no event reports.
    std::vector<std::string> coinsNotRecorded;
    /// Every day from the first session to the last (at most kMaxDays, the latest).
    std::vector<Day> days;
    int sessionsWithoutDate = 0;
    /// Days before the ones in `days`, left out of the chart.
    int daysLeftOut = 0;
    std::vector<Count> riders;
    std::vector<Count> missions;
    /// Every event name, most frequent first.
    std::vector<EventName> events;
    /// Event-log lines whose event never reached the sink (the service was not ready).
    int undelivered = 0;
};

}  // namespace game
