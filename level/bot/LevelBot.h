#pragma once

#include <iosfwd>
#include <optional>
#include <string>

#include "level/bot/BikeRide.h"
#include "level/bot/BotHands.h"
#include "level/bot/BotView.h"
#include "level/bot/FlightRide.h"

namespace platform {
class Engine;
}

namespace game {

/// The level-playing bot: plays the level scene that is loaded the way a player would, to win
/// it. Between two frames it looks at what a player sees (BotView) and works what a player has
/// (BotHands): it taps the briefing's Play and skips a story board, then rides the motorbike
/// (BikeRide) or flies the aircraft (FlightRide) after the targets until the level is won or
/// lost. It reads no field of the game and calls no operation; the same level from the same
/// start plays the same way on every run.
///
///     LevelBot bot(engine);
///     while (bot.result() == LevelBot::Result::playing) { bot.beforeFrame(); engine.step(); }
class LevelBot {
public:
    enum class Result { playing, won, lost };
    /// How a level went, as the play screen told it (what the summary line says).
    struct Outcome {
        Result result = Result::playing;
        /// The level's time limit and the seconds of it used; 0 when no clock was seen.
        float limit = 0;
        float used = 0;
        /// Targets destroyed, of the quota; 0 of 0 when no counter was seen.
        int targets = 0;
        int quota = 0;
        /// Health left (the play screen's), -1 when none was seen.
        int health = -1;
    };

    explicit LevelBot(platform::Engine& engine);

    /// Looks, then queues the input for the next frame.
    void beforeFrame();
    Result result() const { return result_; }
    /// One line: "autoplay: level1 won in 48.2 s of 1:40, 4 of 4 targets, health 72".
    std::string summary() const;
    Outcome outcome() const;
    /// A player who rides after the targets and never fires (to show what the gunners do to
    /// one who ignores them).
    void setNeverFires(bool never) { hands_.neverFire(never); }
    /// Whether it has seen a level to play (a briefing or a play screen) at all.
    bool sawLevel() const { return sawLevel_; }
    /// Writes a line a second of play to `trace` (where it is, how fast, what it is after, what
    /// the play screen says): for tuning a level by watching the bot. Null: none.
    void setTrace(std::ostream* trace) { trace_ = trace; }

    /// Plays for at most `seconds` of frames (as a play script's `wait` counts them), until
    /// the level is won or lost, and prints the summary to `out`. Without a level to play it
    /// gives up after ten seconds. Returns the result.
    static Result play(platform::Engine& engine, double seconds, std::ostream& out);
    /// The same, with how it went in `outcome`; `neverFires` as setNeverFires.
    static Result play(platform::Engine& engine, double seconds, std::ostream& out,
                       Outcome& outcome, bool neverFires = false);

private:
    void playOn(float dt);

    platform::Engine& engine_;
    BotView view_;
    BotHands hands_;
    BikeRide bike_;
    FlightRide flight_;
    Result result_ = Result::playing;
    bool sawLevel_ = false;
    int tapWait_ = 0;
    double lastTime_ = -1;
    std::optional<float> startClock_;
    std::optional<float> lastClock_;
    std::optional<int> startTargets_;
    std::optional<int> lastTargets_;
    std::optional<float> lastHealth_;
    std::ostream* trace_ = nullptr;
    double nextTrace_ = 0;
};

}  // namespace game
