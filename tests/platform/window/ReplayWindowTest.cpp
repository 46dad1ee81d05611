// Replays and the window: F11 saves the run so far as a replay in the data folder, and
// watching a replay with the free camera out changes nothing in play.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/Platform.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/replay/ReplayTestSupport.h"
#include "platform/replay/ReplayVerifier.h"
#include "platform/window/ReplayWindow.h"
#include "platform/window/WindowRunner.h"

namespace {

// Goes through SDL's own event queue, so the key waits there until the window's event loop reads
// it. The zeroed event leaves repeat at 0, which marks a fresh press and not an auto-repeat.
void pushKey(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
}

}  // namespace

TEST(ReplayWindow, F11SavesTheRunSoFarIntoTheDataFolder) {
    MP_REQUIRE_GL();
    test::TempDir data;
    // Declared outside the block so that the path outlives the recording engine, which is gone
    // before the file is read back. The temporary folder is outside for the same reason.
    std::filesystem::path saved;
    {
        auto engine = test::replayEngine(data.path(), false);
        std::string error;
        platform::ReplayRecorder::Options options;
        options.startScene = "drift";
        platform::ReplayRecorder* recorder =
            platform::ReplayRecorder::start(*engine, options, error);
        ASSERT_NE(recorder, nullptr) << error;
        platform::installPlatformModules(*engine);
        auto hook = std::make_unique<test::FrameModule>();
        hook->fn = [](platform::Engine& e) {
            if (e.time().frameCount() == 20) {
                pushKey(SDLK_F11, true);
                pushKey(SDLK_F11, false);
            }
        };
        engine->addModule(std::move(hook));
        ASSERT_TRUE(engine->scenes().loadNow("drift", error)) << error;
        // Marks the log's end before the run, so the search below sees only lines written from
        // here on.
        const std::size_t logStart = platform::Log::capturedTotal();
        platform::WindowOptions window;
        // 19 frames more than the 21 expected in the file, which tells a save made at the key
        // press from one made when the run ends.
        window.frames = 40;
        window.recorder = recorder;
        ASSERT_EQ(platform::runWindow(*engine, window), 0);
        for (const auto& line : platform::Log::capturedSince(logStart)) {
            const std::string prefix = "WINDOW: replay saved to ";
            // rfind with start position 0 can match only at the very beginning, so this is a
            // "starts with" test; the rest of the line is the path.
            if (line.text.rfind(prefix, 0) == 0) {
                saved = line.text.substr(prefix.size());
            }
        }
    }
    ASSERT_FALSE(saved.empty()) << "no \"replay saved\" line";
    EXPECT_EQ(saved.parent_path(), data.path() / "replays");
    EXPECT_EQ(saved.extension(), ".mpreplay");
    platform::ReplayFile file;
    std::string error;
    ASSERT_TRUE(platform::ReplayFile::read(saved, file, error)) << error;
    // Pressed during frame 20, taken before frame 21, saved after it.
    EXPECT_EQ(file.end.frames, 21u);
    EXPECT_FALSE(file.header.recordedHeadless);
    // A window run's frames last what the clock said, in whole microseconds.
    for (std::size_t i = 1; i < file.frames.size(); ++i) {
        // Rounding a value that is already in whole microseconds changes nothing, so equality
        // shows that the stored delta was rounded before it was written.
        EXPECT_EQ(file.frames[i].delta,
                  platform::ReplayCodec::toMicroseconds(file.frames[i].delta));
    }
    // The run recorded with a window is played again without one. A replay that could not run
    // reports through error, one that ran differently through difference; the latter is
    // dereferenced only when the check fails, which is when it holds a value.
    auto difference = test::replayHeadless(saved, error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(difference) << *difference;
}

TEST(ReplayWindow, WatchingWithTheFreeCameraChangesNothingInPlay) {
    MP_REQUIRE_GL();
    test::TempDir folder;
    test::Ride ride = test::recordRide(folder.path(), false);
    platform::ReplayFile file;
    std::string error;
    ASSERT_TRUE(platform::ReplayFile::read(ride.file, file, error)) << error;

    test::TempDir data;
    auto engine = test::replayEngine(data.path(), false);
    // Declared after the engine it works on, so it is destroyed before it. The verifier used below
    // is reached through the player, and the raw pointer to it must not outlive the player.
    platform::ReplayPlayer player(*engine, file, false);
    ASSERT_TRUE(player.restore(error)) << error;
    platform::installPlatformModules(*engine);
    platform::ReplayWindow::Options options;
    options.frames = file.end.frames;
    options.name = "ride";
    platform::ReplayVerifier* verifier = &player.verifier();
    // The window asks for the current frame through this callback, so it follows the verifier's
    // count and needs none of its own from the test.
    options.frame = [verifier] { return verifier->frame(); };
    platform::ReplayWindow* window = platform::ReplayWindow::open(*engine, options, error);
    ASSERT_NE(window, nullptr) << error;
    ASSERT_TRUE(player.loadStart(error)) << error;
    platform::RenderModule* renderer = engine->module<platform::RenderModule>();
    bool flewWhilePlaying = false;
    glm::vec3 gameCamera{0};
    player.playFrames([&] {
        const std::uint64_t f = verifier->frame();
        // These keys are pressed without a release. W stays down until frame 100, so the camera
        // has that whole stretch to fly in.
        if (f == 1) {
            pushKey(SDLK_4, true);  // four times as fast
            pushKey(SDLK_c, true);  // the free camera
            pushKey(SDLK_w, true);
        }
        if (f == 100) {
            pushKey(SDLK_w, false);
            const platform::Camera* camera = platform::Camera::main();
            // Inside a lambda a failed ASSERT returns from this call alone, and the replay goes
            // on. gameCamera then keeps its zero start value, so the position check after the
            // replay fails as well.
            ASSERT_NE(camera, nullptr)
                << engine->scenes().currentName() << " " << verifier->difference().value_or("");
            gameCamera = camera->node().position();
            // The flight follows the wall clock, so on a busy machine the view may have moved
            // only centimetres by now: any move away counts.
            flewWhilePlaying = renderer->viewOverride().has_value() &&
                               glm::distance(renderer->viewOverride()->position, gameCamera) > 1e-3f;
        }
    });
    EXPECT_TRUE(window->controls().freeCamera());
    EXPECT_EQ(window->controls().speed(), 4.0);
    EXPECT_TRUE(flewWhilePlaying) << "the view should have flown away from the game's camera";
    // Compared exactly, without a tolerance, since even a tiny push from the free camera would
    // count as a change in play.
    EXPECT_EQ(gameCamera, glm::vec3(0, 3, -8)) << "the game's camera stays where the scene put it";
    EXPECT_FALSE(player.finish()) << *verifier->difference();
    EXPECT_FALSE(window->closed());
}

TEST(ReplayWindow, AFileMarkedForItsLastSecondsIsPlayedThroughUnseenUpToThere) {
    MP_REQUIRE_GL();
    test::TempDir folder;
    const auto saved = folder / "recent.mpreplay";
    std::string error;
    {
        test::TempDir data;
        auto engine = test::replayEngine(data.path());
        platform::ReplayRecorder::Options options;
        options.startScene = "drift";
        platform::ReplayRecorder* recorder =
            platform::ReplayRecorder::start(*engine, options, error);
        ASSERT_NE(recorder, nullptr) << error;
        platform::installPlatformModules(*engine);
        ASSERT_TRUE(engine->scenes().loadNow("drift", error)) << error;
        for (int i = 0; i < 300; ++i) {
            engine->step();
        }
        ASSERT_TRUE(recorder->saveRecent(saved, 0.25, error)) << error;
    }
    platform::ReplayFile file;
    ASSERT_TRUE(platform::ReplayFile::read(saved, file, error)) << error;
    // For a file that ends at frame 300, a mark above 280 leaves fewer than 20 frames to watch, so
    // nearly the whole run must be played unseen.
    ASSERT_GT(file.end.watchFrom, 280u);

    test::TempDir data;
    auto engine = test::replayEngine(data.path(), false);
    platform::ReplayPlayer player(*engine, file, false);
    ASSERT_TRUE(player.restore(error)) << error;
    platform::installPlatformModules(*engine);
    platform::ReplayWindow::Options options;
    options.frames = file.end.frames;
    options.watchFrom = file.end.watchFrom;
    platform::ReplayVerifier* verifier = &player.verifier();
    options.frame = [verifier] { return verifier->frame(); };
    ASSERT_NE(platform::ReplayWindow::open(*engine, options, error), nullptr) << error;
    ASSERT_TRUE(player.loadStart(error)) << error;
    // All recorded frames are still played, the unseen ones too, because the state at the mark
    // depends on everything before it; finish() then reports whether the run matched.
    player.playFrames();
    EXPECT_FALSE(player.finish()) << *verifier->difference();
    const auto drawn = engine->module<platform::RenderModule>()->framesDrawn();
    // With 300 frames and a mark at 285, for example, 15 to 17 drawn frames would pass. The upper
    // bound is what shows that the unseen part was not drawn.
    EXPECT_GE(drawn, file.end.frames - file.end.watchFrom);
    EXPECT_LE(drawn, file.end.frames - file.end.watchFrom + 2);
}
