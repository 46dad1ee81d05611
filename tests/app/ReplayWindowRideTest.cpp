// A player's ride in the window (mouse and keys through SDL, the real level with its physics)
// is recorded and replays headless to the same state.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/replay/ReplayTestSupport.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectPlacement.h"
#include "platform/window/WindowRunner.h"

namespace {

namespace fs = std::filesystem;

// Both halves of the test build their engine here, so recording and replay share content and
// registered types and differ only in data folder and `headless`. The types are registered before
// the engine is made.
std::unique_ptr<platform::Engine> gameEngine(const fs::path& data, bool headless) {
    platform::registerPlatformTypes();
    game::registerGameTypes();
    platform::EngineOptions options;
    options.contentDir = fs::path(MP_SOURCE_DIR) / "content";
    options.dataDir = data;
    options.headless = headless;
    options.logToFile = false;
    return std::make_unique<platform::Engine>(options);
}

// `key` counts only for key events and `at` only for mouse events, in window units with y
// downwards. SDL copies the event into its queue, so the local may go out of scope.
void push(Uint32 type, SDL_Keycode key, glm::ivec2 at = {}) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_KEYDOWN || type == SDL_KEYUP) {
        e.key.keysym.sym = key;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x;
        e.button.y = at.y;
    }
    SDL_PushEvent(&e);
}

}  // namespace

TEST(ReplayWindowRide, APlayersRideInTheWindowReplaysHeadless) {
    MP_REQUIRE_GL();
    test::TempDir folder;
    const fs::path file = folder / "ride.mpreplay";
    {
        // This folder and the recording engine last only to the end of the block; the replay
        // starts with an engine and a folder of its own.
        test::TempDir data;
        auto engine = gameEngine(data.path(), false);
        std::string error;
        // A static field has no owning object, hence the null passed to address(). It is set
        // before the recorder starts, so the recording begins with the chosen level already in
        // place.
        const platform::FieldDesc* level =
            platform::TypeRegistry::instance().findStatic("LevelSelection.LevelSelect");
        ASSERT_NE(level, nullptr);
        *static_cast<int*>(level->address(nullptr)) = 3;
        platform::ReplayRecorder::Options options;
        options.file = file;
        options.startScene = "level1";
        platform::ReplayRecorder* recorder =
            platform::ReplayRecorder::start(*engine, options, error);
        ASSERT_NE(recorder, nullptr) << error;
        platform::installPlatformModules(*engine);
        auto hook = std::make_unique<test::FrameModule>();
        hook->fn = [](platform::Engine& e) {
            // The ride is timed by frame number: click Play at 10, hold Up from 30 to 150 and Left
            // from 150 to 190. With 240 frames in all, 50 remain after the last release.
            const std::uint64_t f = e.time().frameCount();
            if (f == 10) {
                // The briefing's Play button, in window units (origin top left).
                platform::SceneObject* play = e.world().findPath("Canvas/Briefing/Play");
                // Inside the lambda a failed ASSERT leaves only this call, not the test; the ride
                // then goes on without the click.
                ASSERT_NE(play, nullptr);
                glm::vec2 screen =
                    platform::CanvasScaler(e.input().screenSize())
                        .canvasToScreen(platform::RectPlacement::rectOf(*play).center());
                // canvasToScreen counts y upwards and SDL downwards, so y is flipped: in a window
                // 720 high, 100 from the bottom becomes 620 from the top.
                glm::ivec2 at(static_cast<int>(screen.x),
                              e.input().screenSize().y - static_cast<int>(screen.y));
                push(SDL_MOUSEBUTTONDOWN, 0, at);
                push(SDL_MOUSEBUTTONUP, 0, at);
            }
            if (f == 30) {
                push(SDL_KEYDOWN, SDLK_UP);
            }
            if (f == 150) {
                push(SDL_KEYUP, SDLK_UP);
                push(SDL_KEYDOWN, SDLK_LEFT);
            }
            if (f == 190) {
                push(SDL_KEYUP, SDLK_LEFT);
            }
        };
        engine->addModule(std::move(hook));
        ASSERT_TRUE(engine->scenes().loadNow("level1", error)) << error;
        platform::WindowOptions window;
        window.frames = 240;
        window.recorder = recorder;
        ASSERT_EQ(platform::runWindow(*engine, window), 0);
        // The recording is finished while its engine still exists, and before the file is read
        // back below.
        ASSERT_TRUE(recorder->finish(error)) << error;
    }
    platform::ReplayFile ride;
    std::string error;
    ASSERT_TRUE(platform::ReplayFile::read(file, ride, error)) << error;
    std::vector<std::string> clicks;
    int keys = 0;
    for (const auto& f : ride.frames) {
        clicks.insert(clicks.end(), f.clicks.begin(), f.clicks.end());
        for (const auto& e : f.events) {
            keys += e.kind == platform::InputEvent::Kind::Key ? 1 : 0;
        }
    }
    // Shows that the pushed mouse events really hit the button, and only once; without this, a
    // ride stuck in the briefing could still replay equal.
    EXPECT_EQ(clicks, std::vector<std::string>{"Canvas/Briefing/Play"});
    // Two presses and two releases: Up and Left.
    EXPECT_EQ(keys, 4);

    test::TempDir data;
    auto engine = gameEngine(data.path(), true);
    ASSERT_TRUE(platform::ReplayPlayer::admit(ride, fs::path(MP_SOURCE_DIR) / "content", error))
        << error;
    platform::ReplayPlayer player(*engine, ride, true);
    // Same order as in the recording: the starting state first, then the modules, then the scene.
    ASSERT_TRUE(player.restore(error)) << error;
    platform::installPlatformModules(*engine);
    ASSERT_TRUE(player.loadStart(error)) << error;
    player.playFrames();
    auto difference = player.finish();
    // An empty result means the replay matched; otherwise it holds the text of the difference.
    EXPECT_FALSE(difference) << *difference;
}
