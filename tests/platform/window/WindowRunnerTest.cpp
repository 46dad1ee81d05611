// The window's frame loop: how it starts and ends, what it leaves behind, screenshots, resizes,
// clicks landing where the buttons are drawn at every window size, and a window that keeps
// drawing and answering while the next scene is prepared.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/audio/AudioModule.h"
#include "platform/core/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTestSupport.h"
#include "platform/store/Prefs.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/UiModule.h"
#include "platform/window/WindowRunner.h"

using platform::Bitmap;
using platform::WindowOptions;

namespace {

// The event is only queued here, and the frame loop reads it when it next polls. A hook that
// pushes during one frame therefore sees the effect later. SDL_Event is a union, so the
// coordinates must go into the member that matches the type: motion for a move, button for
// anything else passed in.
void pushMouse(Uint32 type, glm::ivec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = at.x;
        e.motion.y = at.y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = at.x;
        e.button.y = at.y;
    }
    SDL_PushEvent(&e);
}

void pushQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Only the keycode is filled in. Scancode, modifiers and repeat count stay zero from the
// initialiser, so this stands for a plain first press or release.
void pushKey(SDL_Keycode code, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    SDL_PushEvent(&e);
}

// The callback lives in a component on a new world object and gets a frame number that the tests
// count from 1 for each new hook. Most callbacks capture locals by reference, so those locals must
// outlive every frame in which the hook can still run.
test::FrameHook& hook(platform::Engine& e, std::function<void(int)> fn) {
    auto& h = e.world().createObject("Hook").addComponent<test::FrameHook>();
    h.fn = std::move(fn);
    return h;
}

// Compares whole paths, and counts what the UI module has recorded since its list was last
// cleared, across separate window runs too.
int clicksOn(platform::Engine& e, const std::string& path) {
    int n = 0;
    for (const auto& c : e.module<platform::UiModule>()->clicks()) {
        n += c.path == path ? 1 : 0;
    }
    return n;
}

}  // namespace

TEST(WindowRunner, ParsesWindowSizes) {
    struct Case {
        const char* text;
        bool ok;
        glm::ivec2 size;
    };
    // The pairs sit on the limits: 64 is accepted and 63 refused, and 20000x100 can only fail on
    // its width because 100 is within range. Either case of the separator works, while a letter
    // inside a number spoils the whole text instead of ending it early.
    const Case cases[] = {
        {"1280x720", true, {1280, 720}},
        {"800X600", true, {800, 600}},
        {"64x64", true, {64, 64}},
        {"1280", false, {}},
        {"x720", false, {}},
        {"1280x", false, {}},
        {"12a0x720", false, {}},
        {"63x480", false, {}},
        {"20000x100", false, {}},
        {"-1x-1", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // No accepted case expects 1x1, so a parser that reported success without writing the size
        // would be caught.
        glm::ivec2 size{1, 1};
        std::string error;
        EXPECT_EQ(platform::parseWindowSize(c.text, size, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(size, c.size) << c.text;
        } else {
            EXPECT_NE(error.find("--size"), std::string::npos) << c.text << ": " << error;
        }
    }
}

TEST(WindowRunner, RefusesAHeadlessEngineWithOneLine) {
    test::TestEngine e;
    WindowOptions options;
    // Bounds the run to a single frame should the engine not be refused.
    options.frames = 1;
    EXPECT_EQ(platform::runWindow(*e, options), 2);
    EXPECT_TRUE(e.logged("WINDOW: the engine was made headless"));
}

TEST(WindowRunner, RunsTheGivenFramesThenEndsCleanly) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    WindowOptions options;
    options.size = {320, 240};
    options.frames = 7;
    std::vector<double> deltas;
    // Adds one entry per update, so the size check below also shows that seven drawn frames meant
    // seven updates.
    hook(*e, [&](int) { deltas.push_back(e->time().unscaledDeltaTime()); });
    EXPECT_EQ(platform::runWindow(*e, options), 0);
    auto* renderer = e->module<platform::RenderModule>();
    EXPECT_EQ(renderer->framesDrawn(), 7u);
    EXPECT_FALSE(renderer->graphicsReady()) << "GL objects go with the window";
    EXPECT_EQ(e->input().screenSize(), glm::ivec2(320, 240));
    ASSERT_EQ(deltas.size(), 7u);
    for (double d : deltas) {
        EXPECT_GE(d, 0.0);
        // The slack is needed because 0.1 stored as a float is about 0.1000000015, slightly more
        // than the double 0.1.
        EXPECT_LE(d, 0.1 + 1e-6) << "a long frame is clamped (read back as a float)";
    }
    // The same engine can open a window again.
    options.frames = 2;
    EXPECT_EQ(platform::runWindow(*e, options), 0);
    // The renderer's count carries over from the first window: 7 + 2 = 9.
    EXPECT_EQ(renderer->framesDrawn(), 9u);
}

TEST(WindowRunner, OpensFullscreen) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    WindowOptions options;
    options.fullscreen = true;
    options.frames = 2;
    EXPECT_EQ(platform::runWindow(*e, options), 0);
    EXPECT_EQ(e->module<platform::RenderModule>()->framesDrawn(), 2u);
    // The display decides the fullscreen size, so no fixed numbers can be expected. The test asks
    // only that it is not empty and that input and framebuffer agree on it.
    glm::ivec2 screen = e->input().screenSize();
    EXPECT_GT(screen.x, 0);
    EXPECT_EQ(e->module<platform::RenderModule>()->framebufferSize(), screen);
}

TEST(WindowRunner, ClosingTheWindowQuitsAndKeepsThePrefs) {
    MP_REQUIRE_GL();
    std::filesystem::path prefsFile;
    {
        test::WindowEngine e;
        e.load("render_screenshot");
        prefsFile = e.dataDir() / "prefs.db";
        // The value is written one frame before the quit event, so it is a recent change that
        // closing must not lose.
        hook(*e, [&](int frame) {
            if (frame == 2) {
                e->prefs().setInt("CashPref", 1500);
            }
            if (frame == 3) {
                pushQuit();
            }
        });
        WindowOptions options;
        options.size = {320, 240};
        // Only a ceiling, so a quit event that went unnoticed fails the frame count instead of
        // running on.
        options.frames = 500;
        EXPECT_EQ(platform::runWindow(*e, options), 0);
        // The quit is pushed during frame 3. That frame is still drawn, and the loop ends before a
        // fourth.
        EXPECT_EQ(e->module<platform::RenderModule>()->framesDrawn(), 3u);
        // A copy of the store as the closed game left it, read by a second store.
        std::filesystem::copy_file(prefsFile, e.dataDir() / "copy.db");
        // SQLite may keep recent writes in these side files, so they must travel with the copy.
        // Either may be absent, hence the error_code overload, which does not throw. The engine is
        // still alive at this point, so the value has to be on disk because runWindow ended, not
        // because a destructor ran.
        for (const char* side : {"-wal", "-shm"}) {
            std::error_code ec;
            std::filesystem::copy_file(prefsFile.string() + side,
                                       (e.dataDir() / "copy.db").string() + side, ec);
        }
        auto reopened = platform::Prefs::open(e.dataDir() / "copy.db");
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(reopened->getInt("CashPref"), 1500);
    }
}

TEST(WindowRunner, GameQuitEndsTheLoop) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    hook(*e, [&](int frame) {
        if (frame == 4) {
            e->quit();
        }
    });
    // No frame count is set, so ending the run is left to quit(). The frame that calls it is still
    // drawn, which gives 4.
    WindowOptions options;
    options.size = {320, 240};
    EXPECT_EQ(platform::runWindow(*e, options), 0);
    EXPECT_EQ(e->module<platform::RenderModule>()->framesDrawn(), 4u);
}

TEST(WindowRunner, F12SavesAPngInTheDataFolder) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    // Press and release fall in separate frames, as with a real key, and the whole stroke must
    // give one file.
    hook(*e, [&](int frame) {
        if (frame == 2) {
            pushKey(SDLK_F12, true);
        }
        if (frame == 3) {
            pushKey(SDLK_F12, false);
        }
    });
    WindowOptions options;
    options.size = {400, 300};
    // Leaves frames after the key press in which the picture can be taken and saved.
    options.frames = 6;
    ASSERT_EQ(platform::runWindow(*e, options), 0);
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(e.dataDir())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("screenshot-") && name.ends_with(".png")) {
            ++found;
            Bitmap b;
            std::string error;
            // Loading the file back shows that it is a readable picture of the window's size, not
            // just a file with the right name.
            ASSERT_TRUE(Bitmap::load(entry.path(), b, error)) << error;
            EXPECT_EQ(b.width(), 400);
            EXPECT_EQ(b.height(), 300);
        }
    }
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(e.logged("WINDOW: screenshot saved to"));
}

TEST(WindowRunner, AScreenshotThatCannotBeWrittenIsOneErrorAndExitCodeTwo) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // window runs.
    std::ofstream(e.dataDir() / "file.txt") << "in the way";
    WindowOptions options;
    options.size = {320, 240};
    options.frames = 2;
    // Uses a regular file as if it were a folder, so the path cannot be created whatever rights
    // the test runs with.
    options.screenshotPath = (e.dataDir() / "file.txt" / "shot.png").string();
    EXPECT_EQ(platform::runWindow(*e, options), 2);
    EXPECT_TRUE(e.logged("WINDOW: screenshot not saved: "));
    EXPECT_TRUE(std::filesystem::is_regular_file(e.dataDir() / "file.txt"));
}

TEST(WindowRunner, ResizingFollowsTheWindow) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    hook(*e, [&](int frame) {
        if (frame == 2) {
            // The test holds no window handle. The hook runs while the window's GL context is
            // current, so SDL can name the window from that.
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 720, 540);
        }
    });
    // The window opens at 1280x720 and is resized in frame 2, which leaves later frames to take in
    // the change. The picture comes back at the new size, not at the one asked for here.
    Bitmap shot = e.screenshot(6, {1280, 720}, "window_resized");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot.width(), 720);
    EXPECT_EQ(shot.height(), 540);
    EXPECT_EQ(e->input().screenSize(), glm::ivec2(720, 540));
    EXPECT_EQ(e->module<platform::RenderModule>()->framebufferSize(), glm::ivec2(720, 540));
}

TEST(WindowRunner, ClicksLandOnButtonsWhereTheyAreDrawnAtEverySize) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_screenshot");
    // Four different shapes, 16:9, 1:1, 8:3 and 5:7, so that a scaling mistake along one axis
    // cannot hide.
    const glm::ivec2 sizes[] = {{1280, 720}, {1000, 1000}, {1600, 600}, {500, 700}};
    for (glm::ivec2 size : sizes) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        // Where the orange button is in the picture, found by its colour alone.
        Bitmap shot = e.screenshot(2, size);
        int count = 0;
        glm::vec2 at = test::centroid(
            shot, {0, 0}, size,
            [](glm::ivec4 c) { return test::near(c, glm::ivec4(255, 140, 0, 255), 4); }, &count);
        // Guards the centroid: with no matching pixels, or a few stray ones, the point would not
        // mark the button.
        ASSERT_GT(count, 50);
        // Clicks add up over runs of the same engine, so each size must start from an empty list.
        e->module<platform::UiModule>()->clearClicks();
        glm::ivec2 button(at);
        // A fifth of the window height above the button's middle, since y grows downwards. At
        // 1280x720 that is 144 pixels.
        glm::ivec2 beside(at.x, at.y - static_cast<int>(size.y * 0.2f));  // on the panel
        // Two clicks in turn: a full one on the panel, which must not count, then one on the
        // button, with the pointer moved there before the press. Each release comes a frame after
        // its press, and the seven frames leave time for the last one to be handled.
        auto& h = hook(*e, [&](int frame) {
            if (frame == 1) {
                pushMouse(SDL_MOUSEBUTTONDOWN, beside);
            } else if (frame == 2) {
                pushMouse(SDL_MOUSEBUTTONUP, beside);
            } else if (frame == 3) {
                pushMouse(SDL_MOUSEMOTION, button);
                pushMouse(SDL_MOUSEBUTTONDOWN, button);
            } else if (frame == 4) {
                pushMouse(SDL_MOUSEBUTTONUP, button);
            }
        });
        WindowOptions options;
        options.size = size;
        options.frames = 7;
        ASSERT_EQ(platform::runWindow(*e, options), 0);
        // Without this the hook would still run in the next round, where the positions it captured
        // by reference no longer exist.
        e->world().destroy(h.object());
        EXPECT_EQ(clicksOn(*e, "Canvas/Panel/Play"), 1);
        // The total is also one, so the click beside the button was not credited to some other
        // control.
        EXPECT_EQ(e->module<platform::UiModule>()->clicks().size(), 1u);
    }
}

TEST(WindowRunner, KeepsDrawingAndAnsweringWhileASceneLoads) {
    MP_REQUIRE_GL();
    test::WindowEngine e;
    e.load("render_loading");
    // The loading thread is held inside scene preparation until the test lets it go.
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Set by the loading thread and read by the test's thread without the mutex, so it has to be
    // atomic.
    std::atomic<bool> preparing{false};
    e->scenes().addPrepareHook([&](platform::PreparedScene&, std::any&, std::string&) {
        preparing = true;
        std::unique_lock lock(m);
        // The predicate covers both a spurious wake-up and a release that happened before the wait
        // began.
        cv.wait(lock, [&] { return release; });
        return true;
    });
    auto letGo = [&] {
        // The flag changes under the same mutex the waiter uses, so the wake-up cannot slip
        // between its check and its sleep.
        std::lock_guard lock(m);
        release = true;
        cv.notify_all();
    };

    auto* fill = e->world().findPath("Canvas/Bar/Fill")->getComponent<platform::Image>();
    std::shared_ptr<platform::AsyncOperation> op;
    std::vector<double> frameTimes;
    float shownProgress = 0;
    glm::ivec2 cancel{0};
    const glm::ivec2 size{960, 540};
    {
        // Works out the button's middle from the layout before any window exists. The scaler must
        // get the same size the window will have, or the click would miss.
        platform::CanvasScaler scaler(size);
        platform::GuiRect r = scaler.canvasToGui(
            platform::RectPlacement::rectOf(*e->world().findPath("Canvas/Cancel")));
        cancel = glm::ivec2(r.center());
    }
    auto& h = hook(*e, [&](int frame) {
        frameTimes.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
        if (frame == 1) {
            op = e->scenes().loadSceneAsync("render_screenshot");
        }
        // The operation is null until frame 1 starts the load. From then on each frame copies the
        // progress into the bar and keeps the last value for comparison with the picture.
        if (op) {
            fill->fillAmount = op->progress();
            shownProgress = fill->fillAmount;
        }
        // By frame 10 the load has long been started and is still held, so an answer to this click
        // shows that the interface is not waiting for it.
        if (frame == 10) {
            pushMouse(SDL_MOUSEBUTTONDOWN, cancel);
        } else if (frame == 11) {
            pushMouse(SDL_MOUSEBUTTONUP, cancel);
        }
    });
    (void)h;
    Bitmap shot = e.screenshot(30, size, "window_loading");
    ASSERT_FALSE(shot.empty());
    ASSERT_TRUE(op);
    EXPECT_TRUE(preparing.load());
    EXPECT_FALSE(op->isDone()) << "still preparing while the window ran its 30 frames";
    EXPECT_EQ(clicksOn(*e, "Canvas/Cancel"), 1) << "the interface answered during the load";
    for (std::size_t i = 1; i < frameTimes.size(); ++i) {
        EXPECT_LT(frameTimes[i] - frameTimes[i - 1], 0.5) << "frame " << i << " stalled";
    }
    // The bar shows the progress the load reported, as a fraction of its width.
    EXPECT_GT(shownProgress, 0.5f);
    // A load that is still preparing may report at most 0.9. The small addition absorbs float
    // rounding.
    EXPECT_LT(shownProgress, 0.9f + 1e-4f);
    platform::GuiRect bar = platform::CanvasScaler(size).canvasToGui(
        platform::RectPlacement::rectOf(*e->world().findPath("Canvas/Bar")));
    // Counts strongly green pixels with little red in a strip one pixel high through the bar's
    // middle. On a bar 400 pixels wide, a progress of 0.9 would give about 360 pixels, and 360 /
    // 400 is compared with the reported value.
    int filled = test::countPixels(
        shot, {static_cast<int>(bar.x), static_cast<int>(bar.center().y)},
        {static_cast<int>(bar.x + bar.width), static_cast<int>(bar.center().y) + 1},
        [](glm::ivec4 c) { return c.y > 200 && c.x < 80; });
    EXPECT_NEAR(filled / bar.width, shownProgress, 0.02);

    letGo();
    // The released load still needs engine steps to finish. The short sleeps give its thread time
    // to work, and the count bounds the wait.
    for (int i = 0; i < 500 && !op->isDone(); ++i) {
        e->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(e->scenes().currentName(), "render_screenshot");
}

TEST(WindowRunner, InstallsSoundAndTheRendererWhenTheEngineHasNone) {
    MP_REQUIRE_GL();
    test::TempDir data;
    platform::EngineOptions eo;
    eo.contentDir = MP_TEST_SCENES;
    eo.dataDir = data.path();
    // A headless engine would be refused with code 2 before anything was installed.
    eo.headless = false;
    platform::Log::setEcho(std::getenv("MP_TEST_ECHO") != nullptr);
    // Built directly and given no modules by the test, so those found afterwards were added by
    // runWindow.
    platform::Engine engine(eo);
    WindowOptions options;
    options.size = {200, 150};
    options.frames = 2;
    EXPECT_EQ(platform::runWindow(engine, options), 0);
    EXPECT_NE(engine.module<platform::AudioModule>(), nullptr);
    ASSERT_NE(engine.module<platform::RenderModule>(), nullptr);
    EXPECT_EQ(engine.module<platform::RenderModule>()->framesDrawn(), 2u);
}
