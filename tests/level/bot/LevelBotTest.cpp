// The level-playing bot on the real first level: it wins as a new player would, the same way on
// every run, and from the command line (a play script's `autoplay` is in
// tests/scripts/level_autoplay.txt); a rider who chases the gangsters without ever firing is
// shot down.
#include <gtest/gtest.h>

#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"
#include "level/bot/LevelPlay.h"

using game::LevelBot;
using test::LevelPlay;
using test::playLevel;

TEST(LevelBot, WinsLevelOneWellWithinItsTimeTheSameWayOnEveryRun) {
    const test::LevelPlayed first = playLevel(LevelPlay{});
    EXPECT_EQ(first.outcome.result, LevelBot::Result::won) << first.summary;
    EXPECT_FLOAT_EQ(first.outcome.limit, 100);
    // About a minute of riding for a new player; the bot rides it no slower.
    EXPECT_LT(first.outcome.used, 75) << first.summary;
    EXPECT_EQ(first.outcome.targets, 5);
    EXPECT_EQ(first.outcome.quota, 5);
    EXPECT_GT(first.outcome.health, 0);
    EXPECT_EQ(first.summary.rfind("autoplay: level1 won in ", 0), 0u) << first.summary;

    const test::LevelPlayed again = playLevel(LevelPlay{});
    EXPECT_EQ(again.summary, first.summary) << "the same level from the same start";
}

TEST(LevelBot, ARiderWhoIgnoresTheGunnersIsShotDownOnLevelOne) {
    // Rides after the gangsters the whole level and never fires: the gunners shoot him off the
    // bike before the clock runs out (the game-over panel, not the time-up one), his health
    // gone.
    LevelPlay play;
    play.neverFires = true;
    const test::LevelPlayed p = playLevel(play);
    EXPECT_EQ(p.outcome.result, LevelBot::Result::lost) << p.summary;
    EXPECT_TRUE(p.riderDead) << "shot down: " << p.summary;
    EXPECT_EQ(p.failPanel, "Canvas/GameOver") << p.summary;
    EXPECT_EQ(p.outcome.targets, 0) << p.summary;
    EXPECT_LT(p.outcome.used, p.outcome.limit) << "before the time ran out: " << p.summary;
}

TEST(LevelBot, TheGameBinaryPlaysALevelAndSaysHowItWent) {
    test::TempDir data;
    test::CommandRun r = test::runGame("--headless --scene level1 --autoplay --data-dir " +
                                       test::quoted(data.path()));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("\nautoplay: level1 won in "), std::string::npos) << r.output;

    // A scene that is no level: nothing to play, exit 1 after ten seconds of looking.
    r = test::runGame("--headless --scene main --autoplay --data-dir " + test::quoted(data.path()));
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("autoplay: main has no level to play"), std::string::npos) << r.output;
}
