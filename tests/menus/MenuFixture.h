#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpers/GameSceneTest.h"
#include "helpers/TestEngine.h"
#include "level/GameSetup.h"
#include "menus/LevelSelection.h"
#include "menus/MainMenu.h"
#include "menus/MissionSelection.h"
#include "menus/PlayerSelection.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneObject.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"

namespace test {

/// The real menu scenes in a headless engine with the game's modules, played the way a player
/// does: press their buttons, press keys, wait game seconds. Every test starts a fresh run:
/// nothing stored, the process-wide choices as at launch, ads that end at once.
class MenuFixture : public GameSceneTest {
protected:
    MenuFixture() {
        game::LevelSelection::LevelSelect = 0;
        game::MissionSelection::MissionSelect = 0;
        game::PlayerSelection::SelectCount = 0;
        game::MainMenu::isBackToMainMenu = false;
        game::GameSetup::Nos_once = false;
        platform::AdService::resetSettings();
        platform::AdService::clearRequests();
        // Videos and breaks take no time unless a test wants them to.
        platform::AdService::rewardedSeconds = 0;
        platform::AdService::interstitialSeconds = 0;
    }
    ~MenuFixture() override { platform::AdService::resetSettings(); }

    /// Loads a scene between frames and runs its first frame.
    void go(const std::string& scene) {
        e.load(scene);
        e->step();
    }

    /// A full-screen ad takes every press until it closes; the player waits it out.
    void waitOutAds() {
        for (int i = 0; i < 60 * 120 && adShowing(); ++i) {
            e->step();
        }
        e->step();  // the interface is drawn once without it
    }
    bool adShowing() {
        platform::AdService* ads = platform::AdService::find();
        return ads != nullptr && (ads->interstitialShowing() || ads->rewardedShowing());
    }

    /// Presses a button as a finger would, once no full-screen ad is in the way.
    void press(const std::string& path) {
        waitOutAds();
        GameSceneTest::press(path);
    }
    /// Whether a press would be taken (the button is there, active, interactable, on top).
    bool pressable(const std::string& path) {
        std::string error;
        auto* ui = e->module<platform::UiModule>();
        platform::SceneObject* o = find(path);
        platform::Button* b = o ? o->getComponent<platform::Button>() : nullptr;
        if (b == nullptr || !b->interactable || !o->activeInHierarchy()) {
            return false;
        }
        return ui->hitTest(platform::RectPlacement::rectOf(*o).center()).button == b;
    }
    /// A key down in one frame and up in the next.
    void key(platform::Key k) {
        e->input().queueKey(k, true);
        e->step();
        e->input().queueKey(k, false);
        e->step();
    }

    template <class T>
    T& controller() {
        T* c = e->world().findObjectOfType<T>();
        EXPECT_NE(c, nullptr);
        return *c;
    }
    std::string scene() { return e->scenes().currentName(); }

    int eventCount(const std::string& name) {
        int n = 0;
        for (const std::string& line : e.eventLog()) {
            n += line.ends_with("]CustomEvent - " + name);
        }
        return n;
    }
    /// Ad calls of `kind` since the test began.
    std::vector<platform::AdRequest> adCalls(const std::string& kind) {
        std::vector<platform::AdRequest> out;
        for (const auto& r : platform::AdService::requests()) {
            if (r.kind == kind) {
                out.push_back(r);
            }
        }
        return out;
    }
    bool played(const std::string& clip) {
        auto* audio = e->module<platform::AudioModule>();
        return audio != nullptr && audio->playedSince(clip);
    }
};

}  // namespace test
