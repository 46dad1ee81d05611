/*
 * Builds the engines the replay tests run on and drives both halves of a test: one function plays
 * a fixed ride with a recorder attached, the other plays the saved file on a second engine and
 * hands back the difference found. Both halves go through the same engine factory, so they share
 * content and registered types. In each, the recorder or player is attached before the platform
 * modules are installed, and the first scene is loaded last. The drifter component supplies the
 * moving state that a replay has to reproduce.
 */
#include "ReplayTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiModule.h"

namespace test {

// Static, so the value outlives an engine and reaches each drifter in the process: a test that
// sets it must put -1 back, or later replays go astray too.
int ReplayDrifter::wobbleAfterFrame = -1;

std::filesystem::path replayContent() {
    return std::filesystem::path(MP_TEST_SCENES) / "replay";
}

void ReplayDrifter::describe(platform::TypeInfo<ReplayDrifter>& t) {
    t.field("speed", &ReplayDrifter::speed)
        .field("loadBackAfter", &ReplayDrifter::loadBackAfter)
        .field("progress", &ReplayDrifter::progress)
        .operation("Go", &ReplayDrifter::Go);
}

void ReplayDrifter::update() {
    platform::Engine& e = engine();
    glm::vec3 p = node().localPosition();
    p.x += speed * e.time().deltaTime();
    // The comparison is strict: with 100, frame 100 is still untouched and frame 101 gets the
    // first nudge. The nudge is added to the stored position, so it builds up frame by frame.
    if (wobbleAfterFrame >= 0 &&
        e.time().frameCount() > static_cast<std::uint64_t>(wobbleAfterFrame)) {
        p.x += 0.001f;
    }
    node().setLocalPosition(p);
    ++frames_;
    // Equality starts the load once, counted in this component's own updates and not in engine
    // frames.
    if (loadBackAfter > 0 && frames_ == loadBackAfter) {
        load_ = e.scenes().loadSceneAsync(std::string_view("drift"));
    }
    if (load_) {
        progress = load_->progress();
    }
}

void ReplayDrifter::Go() {
    engine().scenes().loadScene(std::string_view("drift2"));
}

std::unique_ptr<platform::Engine> replayEngine(const std::filesystem::path& dataDir,
                                               bool headless) {
    platform::registerPlatformTypes();
    game::registerGameTypes();
    static std::once_flag once;
    // Tests build several engines in one process while the type registry is a single instance, so
    // the type is added the first time only.
    std::call_once(once,
                   [] { platform::TypeRegistry::instance().add<ReplayDrifter>("ReplayDrifter"); });
    platform::EngineOptions options;
    options.contentDir = replayContent();
    options.dataDir = dataDir;
    options.headless = headless;
    options.logToFile = false;
    return std::make_unique<platform::Engine>(options);
}

std::optional<std::string> replayHeadless(const std::filesystem::path& path, std::string& error) {
    platform::ReplayFile file;
    // An empty result stands for a match and for a refusal alike; callers must look at the error
    // text to tell them apart.
    if (!platform::ReplayFile::read(path, file, error) ||
        !platform::ReplayPlayer::admit(file, replayContent(), error)) {
        return std::nullopt;
    }
    // Declared before the engine so that it is destroyed after it.
    TempDir data;
    auto engine = replayEngine(data.path());
    platform::ReplayPlayer player(*engine, file, true);
    if (!player.restore(error)) {
        return std::nullopt;
    }
    platform::installPlatformModules(*engine);
    if (!player.loadStart(error)) {
        return std::nullopt;
    }
    player.playFrames();
    return player.finish();
}

// 200 frames in the first scene, a click on Go, ten frames in the second, a background load
// back to the first (made slow on purpose: the replay's will be quick), 30 frames more.
Ride recordRide(const std::filesystem::path& folder, bool slowLoad) {
    Ride ride;
    ride.file = folder / "ride.mpreplay";
    TempDir data;
    // A headless engine waits for a background load in the frame that asks for it; a window's
    // (made here without a window) follows the worker, as a player's ride does.
    auto engine = replayEngine(data.path(), !slowLoad);
    engine->prefs().setInt("CashPref", 1234);
    platform::ReplayRecorder::Options options;
    options.file = ride.file;
    options.startScene = "drift";
    std::string error;
    platform::ReplayRecorder* recorder = platform::ReplayRecorder::start(*engine, options, error);
    EXPECT_NE(recorder, nullptr) << error;
    platform::installPlatformModules(*engine);
    if (slowLoad) {
        engine->scenes().addPrepareHook([](platform::PreparedScene&, std::any&, std::string&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return true;
        });
    }
    EXPECT_TRUE(engine->scenes().loadNow("drift", error)) << error;
    for (int i = 0; i < 200; ++i) {
        engine->step();
    }
    EXPECT_TRUE(engine->module<platform::UiModule>()->press("Canvas/Go", error)) << error;
    // The bound turns a scene change that never comes into a failed expectation instead of a hang.
    for (int i = 0; i < 2000 && engine->scenes().currentName() != "drift2"; ++i) {
        engine->step();
    }
    EXPECT_EQ(engine->scenes().currentName(), "drift2");
    for (int i = 0; i < 2000 && engine->scenes().currentName() != "drift"; ++i) {
        engine->step();
        // Gives the worker real time: at 1 ms or more a frame, 2000 frames last at least two
        // seconds, ample for the 40 ms hook.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(engine->scenes().currentName(), "drift");
    for (int i = 0; i < 30; ++i) {
        engine->step();
    }
    EXPECT_TRUE(recorder->finish(error)) << error;
    ride.frames = recorder->frames();
    return ride;
}

}  // namespace test
