#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpers/TestEngine.h"

namespace platform {
class SceneObject;
}

namespace test {

/// The game's real content in a headless engine with the platform's modules, and what a
/// scenario test reads off the screen: objects by path, whether they show, their texts and
/// buttons, the stored prefs.
class GameSceneTest : public ::testing::Test {
protected:
    GameSceneTest() : e(std::filesystem::path(MP_SOURCE_DIR) / "content", true) {}

    /// Clicks a button through the interface's hit test, as a finger does, and lets the click
    /// and its effects happen: down in one frame, up and the click in the next.
    void press(const std::string& path);

    platform::SceneObject* find(const std::string& path);
    bool active(const std::string& path);
    /// The Text at `path`, or a note that there is none (which no test expects).
    std::string text(const std::string& path);
    bool interactable(const std::string& path);
    int pref(const std::string& key);
    void setPref(const std::string& key, int value);

    TestEngine e;
};

}  // namespace test
