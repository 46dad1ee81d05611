#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "helpers/GameSceneTest.h"
#include "helpers/TestEngine.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"

namespace test {

/// The game's real content in a headless engine with the game's modules, under a build list of
/// the test's own: the real rider and gun selection at the build indices of the game's list,
/// with plain stand-ins for the screens around them (so a move to one is quick to check), the
/// real level scene, and small story fixtures from tests/scenes/menus under the names that the
/// story players read their numbers from.
///
///   0 Consent (stand-in)   1 main (stand-in)   2 PlayerSelection   3 MissionSelection
///   (stand-in)   4 LevelSelection (stand-in)   5 GunSelection   then level1 and the fixtures
class SelectionFixture : public GameSceneTest {
protected:
    SelectionFixture() {
        namespace fs = std::filesystem;
        fs::create_directory_symlink(fs::path(MP_SOURCE_DIR) / "content" / "scenes",
                                     list_.path() / "scenes");
        fs::create_directory_symlink(fs::path(MP_TEST_SCENES), list_.path() / "fixtures");
        std::ofstream(list_.path() / "registry.json") << R"({"scenes": [
            {"name": "Consent", "file": "fixtures/plain.json"},
            {"name": "main", "file": "fixtures/plain.json"},
            {"name": "PlayerSelection", "file": "scenes/player_selection.json"},
            {"name": "MissionSelection", "file": "fixtures/plain.json"},
            {"name": "LevelSelection", "file": "fixtures/plain.json"},
            {"name": "GunSelection", "file": "scenes/gun_selection.json"},
            "level1",
            {"name": "level4", "file": "scenes/level1.json"},
            {"name": "level2", "file": "fixtures/menus/typing.json"},
            {"name": "level3", "file": "fixtures/menus/typing.json"},
            {"name": "Level6", "file": "fixtures/menus/typing.json"},
            {"name": "Level9", "file": "fixtures/menus/typing.json"},
            {"name": "Level16", "file": "fixtures/menus/typing.json"},
            {"name": "Level17", "file": "fixtures/menus/typing.json"},
            {"name": "levelX", "file": "fixtures/menus/typing.json"},
            {"name": "Level1", "file": "fixtures/menus/typing.json"},
            {"name": "story", "file": "fixtures/menus/story.json"},
            {"name": "story_missing", "file": "fixtures/menus/story_missing.json"},
            {"name": "story_one", "file": "fixtures/menus/story_one.json"}
        ]})";
        std::string error;
        EXPECT_TRUE(e->scenes().loadRegistry(list_.path() / "registry.json", error)) << error;
        platform::AdService::resetSettings();
        platform::AdService::clearRequests();
        if (auto* audio = e->module<platform::AudioModule>()) {
            audio->clearRecord();
        }
    }
    ~SelectionFixture() override {
        platform::AdService::resetSettings();
        platform::AdService::clearRequests();
    }

    /// Loads a scene of the test's build list and runs its first frame.
    void open(const std::string& scene) {
        e.load(scene);
        e->step();
    }
    /// A key down in one frame and up in the next, as a keyboard or a controller gives it.
    void key(platform::Key k) {
        e->input().queueKey(k, true);
        e->input().queueKey(k, false);
        e->step();
        e->step();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            e->step();
        }
    }

    int sceneIndex() { return e->scenes().currentBuildIndex(); }
    int eventCount(const std::string& name) {
        int n = 0;
        for (const std::string& line : e.eventLog()) {
            n += line.ends_with(" - " + name);
        }
        return n;
    }
    int played(const std::string& clip) {
        int n = 0;
        for (const auto& s : e->module<platform::AudioModule>()->played()) {
            n += s.clip == clip;
        }
        return n;
    }

    TempDir list_;
};

}  // namespace test
