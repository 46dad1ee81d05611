#pragma once

#include <string>

#include "level/bot/LevelBot.h"

namespace test {

/// One level as the game starts it: level `level` of mission `mission` (the selections the
/// level selection or the main menu's bonus play leave), in the level scene `scene`, played
/// headless by the level-playing bot from its briefing to its result.
struct LevelPlay {
    int level = 1;
    int mission = 1;
    std::string scene = "level1";
    /// The bot rides after the targets but never fires.
    bool neverFires = false;
    /// The gun chosen in the gun selection (the key TankSelected, 0 to 4).
    int gun = 0;
    /// Frames the level plays before the bot takes over (a player who looks away for a moment
    /// at the start: the traffic and the gangsters are elsewhere when he begins).
    int lateFrames = 0;
};

struct LevelPlayed {
    game::LevelBot::Outcome outcome;
    /// The bot's summary line.
    std::string summary;
    /// The fail panel that showed at the end ("Canvas/GameOver", "Canvas/TimeUp"); empty for
    /// none.
    std::string failPanel;
    /// Whether the rider's health ran out (the rider's HealthManager says so).
    bool riderDead = false;
};

/// The level scene that mission `mission` plays as its level `level` (1 to 20): "level" and
/// the level's position in its mission.
std::string levelScene(int level, int mission);

/// Plays `play` in a fresh headless game (its own data folder, the game's modules), for at most
/// the level's time and half a minute more.
LevelPlayed playLevel(const LevelPlay& play);

/// The same in a game process of its own, as a player's session starts: the game binary on a
/// play script that makes the selections and opens the scene, then `autoplay`. The outcome is
/// read back from the bot's summary line (no fail panel nor death is reported).
LevelPlayed playLevelInGame(const LevelPlay& play);

}  // namespace test
