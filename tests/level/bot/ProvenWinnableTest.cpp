// Every level of the game is winnable: the level-playing bot plays each of the twenty levels
// (the five level scenes, each as the level of its mission, so the time limit, the quota and the
// gunners' fire rate follow the level's number) and each bonus level, headless, and must win
// each within its time limit. Each level is a session of its own (the game binary on a play
// script that makes the selections and opens the level), as a player comes to it from the
// menus. `make test` plays one level of every mission (every level scene once) and the bonus
// levels; `make test-long` all twenty.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "level/bot/LevelPlay.h"

using game::LevelBot;
using test::LevelPlay;

namespace {

const char* resultName(LevelBot::Result r) {
    return r == LevelBot::Result::won ? "won" : r == LevelBot::Result::lost ? "lost" : "unfinished";
}

// Plays each level, prints the table and checks every row.
void playAll(const std::vector<LevelPlay>& levels) {
    std::printf("%-8s %-8s %-14s %-6s %-8s %-8s %s\n", "level", "mission", "scene", "result",
                "time", "targets", "health");
    for (const LevelPlay& play : levels) {
        const test::LevelPlayed p = test::playLevelInGame(play);
        const LevelBot::Outcome& o = p.outcome;
        std::printf("%-8d %-8d %-14s %-6s %3.0f/%-4.0f %2d/%-5d %d\n", play.level, play.mission,
                    play.scene.c_str(), resultName(o.result), o.used, o.limit, o.targets, o.quota,
                    o.health);
        std::fflush(stdout);
        EXPECT_EQ(o.result, LevelBot::Result::won)
            << "level " << play.level << " (" << play.scene << "): " << p.summary;
        EXPECT_GT(o.limit, 0) << "level " << play.level << ": no clock seen";
        EXPECT_LE(o.used, o.limit) << "level " << play.level;
        EXPECT_EQ(o.targets, o.quota) << "level " << play.level;
        EXPECT_GT(o.health, 0) << "level " << play.level;
    }
}

LevelPlay mission(int level) {
    const int m = (level + 4) / 5;
    return LevelPlay{level, m, test::levelScene(level, m)};
}

// The bonus levels as the main menu opens them: level `n` of mission 1, scene "Level" + n.
LevelPlay bonus(int n) {
    return LevelPlay{n, 1, "Level" + std::to_string(n)};
}

}  // namespace

TEST(ProvenWinnable, OneLevelOfEveryMissionEveryLevelSceneAndTheBonusLevels) {
    // Each mission once, each level scene once: 1 (scene 1), 7 (2), 13 (3), 19 (4), 20 (5), the
    // last level of the last mission at the hardest fire rate.
    playAll({mission(1), mission(7), mission(13), mission(19), mission(20), bonus(1), bonus(2)});
}

TEST(ProvenWinnable, AllTwentyLevels) {
    if (std::getenv("MP_LONG_TESTS") == nullptr) {
        GTEST_SKIP() << "all twenty levels run with MP_LONG_TESTS=1 (make test-long)";
    }
    std::vector<LevelPlay> all;
    for (int level = 1; level <= 20; ++level) {
        all.push_back(mission(level));
    }
    all.push_back(bonus(1));
    all.push_back(bonus(2));
    playAll(all);
}
