#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "helpers/TestEngine.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineModule.h"
#include "platform/core/SceneManager.h"

namespace test {

/// The replay tests' content folder (tests/scenes/replay).
std::filesystem::path replayContent();

/// Moves along x every frame; goes to the next scene on Go; with `loadBackAfter` set, loads the
/// first scene again in the background after that many frames and shows the load's progress.
class ReplayDrifter : public platform::Component {
public:
    float speed = 1;
    int loadBackAfter = 0;
    float progress = 0;
    /// Not part of the game: a test sets it to make the replay go its own way after that
    /// engine frame (-1: never).
    static int wobbleAfterFrame;

    static void describe(platform::TypeInfo<ReplayDrifter>& t);
    void update() override;
    void Go();

private:
    int frames_ = 0;
    std::shared_ptr<platform::AsyncOperation> load_;
};

/// Runs a function at the end of every frame, outside the world (so no state of its own).
class FrameModule : public platform::EngineModule {
public:
    std::function<void(platform::Engine&)> fn;
    void endFrame(platform::Engine& e) override {
        if (fn) {
            fn(e);
        }
    }
};

/// A fresh engine over the replay content with its own data folder, with the types
/// registered and no module yet.
std::unique_ptr<platform::Engine> replayEngine(const std::filesystem::path& dataDir,
                                               bool headless = true);

struct Ride {
    std::filesystem::path file;
    std::uint64_t frames = 0;
};

/// Records, into `folder`/ride.mpreplay, 200 frames in the first scene, a click on Go, ten
/// frames in the second, a background load back to the first (with `slowLoad` made slow on
/// purpose, on an engine in window mode that follows its worker: a replay's is quick) and 30
/// frames more.
Ride recordRide(const std::filesystem::path& folder, bool slowLoad = true);

/// Plays `file` on a fresh headless engine; the difference found, or nothing when it matched.
/// `error` is set (and nothing returned) when the file is refused.
std::optional<std::string> replayHeadless(const std::filesystem::path& file, std::string& error);

}  // namespace test
