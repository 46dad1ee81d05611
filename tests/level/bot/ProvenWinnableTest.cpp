// Every level of the game is winnable: the level-playing bot plays each of the twenty levels
// (the five level scenes, each as the level of its mission, so the time limit, the quota and the
// gunners' fire rate follow the level's number) and each bonus level, headless, and must win
// each within its time limit. Each level is a session of its own (the game binary on a play
// script that makes the selections and opens the level), as a player comes to it from the
// menus. `make test` plays one level of every mission (every level scene once) and the bonus
// levels; `make test-long` all twenty, each also started a few frames late, and the first level
// with every gun.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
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
    std::printf("%-8s %-8s %-14s %-4s %-6s %-6s %-8s %-8s %s\n", "level", "mission", "scene", "gun",
                "late", "result", "time", "targets", "health");
    for (const LevelPlay& play : levels) {
        const test::LevelPlayed p = test::playLevelInGame(play);
        const LevelBot::Outcome& o = p.outcome;
        std::printf("%-8d %-8d %-14s %-4d %-6d %-6s %3.0f/%-4.0f %2d/%-5d %d\n", play.level,
                    play.mission, play.scene.c_str(), play.gun + 1, play.lateFrames,
                    resultName(o.result), o.used, o.limit, o.targets, o.quota, o.health);
        std::fflush(stdout);
        const std::string which = "level " + std::to_string(play.level) + " (" + play.scene +
                                  ", gun " + std::to_string(play.gun + 1) + ", " +
                                  std::to_string(play.lateFrames) + " frames late)";
        EXPECT_EQ(o.result, LevelBot::Result::won) << which << ": " << p.summary;
        EXPECT_GT(o.limit, 0) << which << ": no clock seen";
        EXPECT_LE(o.used, o.limit) << which;
        EXPECT_EQ(o.targets, o.quota) << which;
        EXPECT_GT(o.health, 0) << which;
    }
}

// The same level started a few frames late: the gangsters, the gunmen and the traffic are a
// little further on when the bot takes over, as when a player glances away at the start. A
// win must not hang on the bot starting on the very first frame.
std::vector<LevelPlay> late(LevelPlay play) {
    std::vector<LevelPlay> out;
    for (int frames : {0, 1, 7, 23}) {
        play.lateFrames = frames;
        out.push_back(play);
    }
    return out;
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
    auto add = [&all](const LevelPlay& play) {
        for (const LevelPlay& p : late(play)) {
            all.push_back(p);
        }
    };
    for (int level = 1; level <= 20; ++level) {
        add(mission(level));
    }
    add(bonus(1));
    add(bonus(2));
    // Every gun of the gun selection on the first level: each fires its own volleys and rounds.
    for (int gun = 1; gun <= 4; ++gun) {
        LevelPlay play = mission(1);
        play.gun = gun;
        add(play);
    }
    playAll(all);
}
