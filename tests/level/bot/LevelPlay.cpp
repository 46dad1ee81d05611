/*
 * Plays one level with the bot and gathers the result in a LevelPlayed, by either of two routes.
 * One drives an engine inside the test process and can look into the world afterwards, so it also
 * fills in the fail panel and the rider's death. The other writes a play script, runs the game
 * binary on it and parses the outcome from the printed summary line. Both apply the selections and
 * the gun before the scene is loaded.
 */
#include "level/bot/LevelPlay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/GameTypes.h"
#include "helpers/CommandRun.h"
#include "helpers/TestEngine.h"
#include "level/HealthManager.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "menus/PlayerSelection.h"
#include "platform/ads/AdService.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"

namespace test {

// Missions hold five levels each, so the levels of earlier missions are taken off: level 7 of
// mission 2 gives 7 - 10 + 5 = 2, "level2", and level 20 of mission 4 gives "level5".
std::string levelScene(int level, int mission) {
    return "level" + std::to_string(level - 5 * mission + 5);
}

LevelPlayed playLevel(const LevelPlay& play) {
    TestEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content", true);
    game::installGameModules(*e);
    game::LevelSelection::LevelSelect = play.level;
    game::MissionSelection::MissionSelect = play.mission;
    game::PlayerSelection::SelectCount = 0;
    platform::AdService::resetSettings();
    platform::AdService::clearRequests();
    e->prefs().setInt("TankSelected", play.gun);
    LevelPlayed out;
    // As the game comes to a level (from a cut-scene, the menus, a play script's `scene`): the
    // load asked for in a frame takes effect at its end.
    e->scenes().loadScene(std::string_view(play.scene));
    e->step();
    if (e->scenes().currentName() != play.scene) {
        ADD_FAILURE() << "the scene " << play.scene << " did not load: " << e.lastError();
        return out;
    }
    for (int f = 0; f < play.lateFrames; ++f) {
        e->step();
    }
    std::ostringstream line;
    // The longest time limit is 120 s; the bot stops at the result.
    game::LevelBot::play(*e, 150, line, out.outcome, play.neverFires);
    out.summary = line.str();
    // Without its line end the summary has the same form as the one playLevelInGame cuts from the
    // output.
    while (!out.summary.empty() && out.summary.back() == '\n') {
        out.summary.pop_back();
    }
    // Looked up after the bot has stopped, while the engine still holds the level's final state.
    for (const char* panel : {"Canvas/GameOver", "Canvas/TimeUp"}) {
        const platform::SceneObject* o = e->world().findPath(panel);
        if (o != nullptr && o->activeInHierarchy()) {
            out.failPanel = panel;
        }
    }
    if (const platform::SceneObject* rider = e->world().findPath("Player")) {
        if (const auto* health = rider->getComponent<game::HealthManager>()) {
            out.riderDead = health->characterDead;
        }
    }
    return out;
}

LevelPlayed playLevelInGame(const LevelPlay& play) {
    TempDir folder;
    const std::filesystem::path script = folder / "play.txt";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the game starts.
    std::ofstream(script) << "set-static LevelSelection.LevelSelect " << play.level
                          << "\nset-static MissionSelection.MissionSelect " << play.mission
                          << "\npref TankSelected " << play.gun << "\nscene " << play.scene
                          << "\nframes " << play.lateFrames << "\nautoplay 150\n";
    CommandRun r =
        runGame("--headless --script " + quoted(script) + " --data-dir " + quoted(folder / "data"));
    LevelPlayed out;
    EXPECT_EQ(r.code, 0) << r.output;
    // The last match is taken, so earlier output with the same prefix doesn't count.
    const std::size_t at = r.output.rfind("autoplay: ");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no summary line from the bot:\n" << r.output;
        return out;
    }
    // If no newline follows, find gives npos and substr runs to the end of the output.
    out.summary = r.output.substr(at, r.output.find('\n', at) - at);
    // "autoplay: level1 won in 35 s of 100 s, 5 of 5 targets, health 84"
    char scene[64] = {};
    char result[16] = {};
    float used = 0;
    float limit = 0;
    int targets = 0;
    int quota = 0;
    int health = -1;
    // All seven fields must convert. "autoplay: main has no level to play" stops after two, so the
    // outcome keeps its defaults and the test fails below.
    if (std::sscanf(out.summary.c_str(),
                    "autoplay: %63s %15s in %f s of %f s, %d of %d targets, health %d", scene,
                    result, &used, &limit, &targets, &quota, &health) == 7) {
        const std::string res = result;
        out.outcome.result = res == "won"    ? game::LevelBot::Result::won
                             : res == "lost" ? game::LevelBot::Result::lost
                                             : game::LevelBot::Result::playing;
        out.outcome.used = used;
        out.outcome.limit = limit;
        out.outcome.targets = targets;
        out.outcome.quota = quota;
        out.outcome.health = health;
    } else {
        ADD_FAILURE() << "cannot read the summary line: " << out.summary;
    }
    return out;
}

}  // namespace test
