#pragma once

#include <gtest/gtest.h>

#include <string>

#include "helpers/TestEngine.h"
#include "level/GamePlay.h"
#include "level/GameSetup.h"
#include "level/HealthManager.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "menus/PlayerSelection.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioModule.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"

namespace test {

/// A small level scene (tests/scenes/level/rules_level.json: the controller, the panels, a rider,
/// three gunner cars and a barrier on a plain street) over the game's real content, in a headless
/// engine with the game's modules, played the way a player does: press its buttons, send it
/// damage, wait game seconds. Nothing in it moves or shoots by itself, so the level's rules can
/// be timed exactly; the real level scenes are played by the bot and the play scripts.
class LevelFixture : public ::testing::Test {
protected:
    LevelFixture() : e(std::filesystem::path(MP_SOURCE_DIR) / "content", true) {}

    /// Loads the small level scene as the level `level` of mission `mission` (a level scene
    /// serves every mission) and runs its first frame.
    void startLevel(int level, int mission = 0, bool firstFrame = true) {
        game::LevelSelection::LevelSelect = level;
        game::MissionSelection::MissionSelect = mission > 0 ? mission : (level + 4) / 5;
        game::PlayerSelection::SelectCount = 0;
        platform::AdService::resetSettings();
        platform::AdService::clearRequests();
        platform::AdService::ensure(*e);
        std::string error;
        ASSERT_TRUE(e->scenes().loadFileNow(
            std::filesystem::path(MP_TEST_SCENES) / "level" / "rules_level.json", error))
            << error;
        if (firstFrame) {
            e->step();
        }
    }

    /// A full-screen ad covers the level, and takes every press, until it closes; the player
    /// waits it out (game time stands still meanwhile).
    void waitOutAds() {
        bool waited = false;
        for (int i = 0; i < 60 * 60; ++i) {
            platform::AdService* ads = platform::AdService::find();
            if (ads == nullptr || (!ads->interstitialShowing() && !ads->rewardedShowing())) {
                break;
            }
            e->step();
            waited = true;
        }
        if (waited) {
            e->step();  // the interface is drawn once without it
        }
    }

    void press(const std::string& path) {
        std::string error;
        auto* ui = e->module<platform::UiModule>();
        ASSERT_NE(ui, nullptr);
        waitOutAds();
        ASSERT_TRUE(ui->press(path, error)) << error;
        e->step();
        e->step();
    }
    void play() { press("Canvas/Briefing/Play"); }

    platform::SceneObject* find(const std::string& path) { return e->world().findPath(path); }
    bool active(const std::string& path) {
        platform::SceneObject* o = find(path);
        return o != nullptr && o->activeInHierarchy();
    }
    std::string text(const std::string& path) {
        platform::SceneObject* o = find(path);
        auto* t = o ? o->getComponent<platform::Text>() : nullptr;
        return t ? t->text : "<no text at " + path + ">";
    }
    game::GameSetup& setup() { return *find("MainCamera")->getComponent<game::GameSetup>(); }
    game::HealthManager& health(const std::string& path) {
        return *find(path)->getComponent<game::HealthManager>();
    }
    void damage(const std::string& path, float amount) {
        e->sendMessage(*find(path), "ApplyDamage", amount);
    }
    void killEnemies() {
        for (const char* car : {"GangsterCar1", "GangsterCar2", "GangsterCar3"}) {
            damage(car, 100);
        }
    }
    int pref(const char* key) { return e->prefs().getInt(key); }
    void setPref(const char* key, int value) { e->prefs().setInt(key, value); }
    bool eventLogged(const std::string& name) {
        for (const std::string& line : e.eventLog()) {
            if (line.size() >= name.size() + 3 &&
                line.compare(line.size() - name.size() - 3, std::string::npos, " - " + name) == 0) {
                return true;
            }
        }
        return false;
    }
    int eventCount(const std::string& name) {
        int n = 0;
        for (const std::string& line : e.eventLog()) {
            n += line.size() >= name.size() && line.ends_with(" - " + name);
        }
        return n;
    }

    TestEngine e;
};

}  // namespace test
