/*
 * Runs the game in a window, from the checks before SDL starts to the teardown. Setup goes from
 * the window to the modules to the renderer's graphics, since the renderer needs the window's
 * current GL context. Each turn of the loop then takes events, steps the engine by the measured
 * time, saves any screenshot or replay asked for, and swaps. The run ends on a quit, after a set
 * number of frames, or once a requested screenshot is taken; the result is 0, or 2 when setup or
 * that screenshot fails.
 */
#include "platform/window/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <filesystem>

#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/replay/ReplayCodec.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/window/Window.h"

namespace platform {
namespace {

// The longest time one step may cover, in seconds. After a stall of 2 s the game moves on by 0.1 s
// and loses the rest, rather than making one huge step.
constexpr double kMaxDelta = 0.1;
// Without vsync (the offscreen driver, some compositors) an open-ended run is held near this
// rate so that a menu does not burn a whole core.
constexpr double kUnsyncedFrameTime = 1.0 / 240.0;

// A failure is logged and play goes on; the caller has already checked that there is a recorder
// and a data folder.
void saveReplay(ReplayRecorder& recorder, const std::filesystem::path& dataDir) {
    std::filesystem::path file = datedFile(dataDir / "replays", "", replay_format::kExtension);
    std::string error;
    if (!recorder.saveRecent(file, kSavedReplaySeconds, error)) {
        Log::error("WINDOW: replay not saved: " + error);
        return;
    }
    Log::info("WINDOW: replay saved to " + file.string());
}

// The result matters to the run that exists to take one screenshot; for F12 the log line is
// enough.
bool saveScreenshot(RenderModule& renderer, const std::filesystem::path& file) {
    std::string error;
    if (!renderer.readFramebuffer().savePng(file, error)) {
        Log::error("WINDOW: screenshot not saved: " + error);
        return false;
    }
    Log::info("WINDOW: screenshot saved to " + file.string());
    return true;
}

}  // namespace

// Builds a name from the local time and adds a counter before the extension if it is taken: a
// second file in the same second ends in "-2.png", a third in "-3.png". It only picks the path and
// creates neither file nor folder.
std::filesystem::path datedFile(const std::filesystem::path& dir, std::string_view prefix,
                                std::string_view extension) {
    // The name is for the player to find the file by; nothing in play reads the clock.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = std::string(prefix) + stamp;
    std::filesystem::path file = dir / (base + std::string(extension));
    // With an error code, exists() returns false instead of throwing when the path cannot be
    // examined, which also ends the loop.
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(file, ec); ++n) {
        file = dir / (base + "-" + std::to_string(n) + std::string(extension));
    }
    return file;
}

// Splits at the first x of either case and leaves size untouched on failure. "1280x720x2" is
// refused because its second part, "720x2", is not wholly a number.
bool parseWindowSize(std::string_view text, glm::ivec2& size, std::string& error) {
    auto x = text.find_first_of("xX");
    auto number = [](std::string_view s, int& out) {
        // from_chars stops quietly at the first character it cannot use, so the end must be
        // compared too. A number too large for int comes back as an error and gets the same
        // message as bad text.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && !s.empty();
    };
    int w = 0, h = 0;
    if (x == std::string_view::npos || !number(text.substr(0, x), w) ||
        !number(text.substr(x + 1), h)) {
        error = "--size expects WIDTHxHEIGHT (like 1280x720), got \"" + std::string(text) + "\"";
        return false;
    }
    // Negative numbers parse, so they are caught here: "-5x100" is reported as out of range. The
    // lower bound matches the smallest window that Window::open makes.
    if (w < 64 || h < 64 || w > 16384 || h > 16384) {
        error = "--size " + std::string(text) + " is outside 64x64 .. 16384x16384";
        return false;
    }
    size = {w, h};
    return true;
}

// Blocks until the run is over. Modules the engine already has are used as they are; missing audio
// and render modules are added.
int runWindow(Engine& engine, const WindowOptions& options) {
    if (engine.options().headless) {
        Log::error("WINDOW: the engine was made headless, so nothing would be drawn");
        return 2;
    }
    if (options.requireDisplay && !Window::displayExpected()) {
        // Without a display SDL would draw into memory at full speed: the game would run, but
        // nobody could see it. Said before SDL starts, so none of its probing reaches the
        // terminal.
        Log::error(
            "WINDOW: no display to show the game on (DISPLAY and WAYLAND_DISPLAY are not "
            "set); run it in a desktop session, or use --headless");
        return 2;
    }
    Window::Settings settings;
    settings.size = options.size;
    settings.fullscreen = options.fullscreen;
    if (!options.title.empty()) {
        settings.title = options.title;
    }
    std::string error;
    std::unique_ptr<Window> window = Window::open(settings, error);
    if (!window) {
        Log::error(error);
        return 2;
    }
    Log::info("WINDOW: " + std::to_string(window->drawableSize().x) + "x" +
              std::to_string(window->drawableSize().y) + " on the " + window->videoDriver() +
              " driver, GL " + window->glDescription() + (window->vsync() ? ", vsync" : ""));
    // Applies to open-ended runs without a screenshot, which make sense only if somebody can
    // watch. The driver is asked again because the environment can name a display that SDL did not
    // end up using.
    if (window->videoDriver() == "offscreen" && options.frames < 0 &&
        options.screenshotPath.empty()) {
        if (options.requireDisplay) {
            Log::error(
                "WINDOW: no display to show the game on (SDL found none); run it in a "
                "desktop session, or use --headless");
            return 2;
        }
        // Without a display SDL draws into memory: the game runs, but nobody can see it.
        Log::warning(
            "WINDOW: no display was found, so nothing is shown on screen; set DISPLAY "
            "(or run under a desktop session) to play");
    }

    if (engine.module<AudioModule>() == nullptr) {
        engine.addModule(std::make_unique<AudioModule>());
    }
    RenderModule* renderer = engine.module<RenderModule>();
    if (renderer == nullptr) {
        engine.addModule(std::make_unique<RenderModule>(engine));
        // Fetched back from the engine because ownership moved into addModule.
        renderer = engine.module<RenderModule>();
    }
    if (!renderer->initGraphics(window->gles(), error)) {
        Log::error(error);
        return 2;
    }
    // Input and renderer both get the drawable size before the first step; after that, resize
    // events keep them current.
    engine.input().setScreenSize(window->drawableSize());
    renderer->setFramebufferSize(window->drawableSize());

    // A screenshot run always has an end: with no frame count it takes frame 1, with a count of 60
    // it takes frame 60. Frames are counted from 1, so -1 matches none.
    const int screenshotFrame = options.screenshotPath.empty() ? -1 : std::max(options.frames, 1);
    const int lastFrame = screenshotFrame > 0 ? screenshotFrame : options.frames;
    // Only open-ended runs are slowed down; a run with a fixed number of frames goes as fast as it
    // can.
    const bool throttle = !window->vsync() && lastFrame < 0;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 previous = SDL_GetPerformanceCounter();
    bool firstFrame = true;
    int frames = 0;
    int result = 0;
    while (true) {
        // Events come before the step, so this frame already acts on them. A quit leaves the loop
        // without another step.
        WindowEvents events = window->pumpEvents(engine.input());
        if (events.quit) {
            break;
        }
        if (events.resized) {
            renderer->setFramebufferSize(window->drawableSize());
        }
        if (options.beforeFrame) {
            options.beforeFrame();
        }
        // Also the starting point for the throttle below, so the time spent in the step and the
        // swap counts towards the frame. The first frame has no earlier one to measure from and
        // takes the engine's fixed step.
        Uint64 now = SDL_GetPerformanceCounter();
        double delta = firstFrame
                           ? engine.options().frameStep
                           : ReplayCodec::toMicroseconds(std::clamp(
                                 static_cast<double>(now - previous) / frequency, 0.0, kMaxDelta));
        previous = now;
        firstFrame = false;
        engine.step(delta);
        ++frames;

        // Counted after the step, so the frame just drawn is the one saved. The run ends here
        // without swapping.
        if (frames == screenshotFrame) {
            if (!saveScreenshot(*renderer, options.screenshotPath)) {
                result = 2;
            }
            break;
        }
        if (events.screenshot) {
            if (engine.dataDir().empty()) {
                Log::error("WINDOW: screenshot not saved: the game runs without a data folder");
            } else {
                saveScreenshot(*renderer, datedFile(engine.dataDir(), "screenshot-", ".png"));
            }
        }
        if (events.saveReplay) {
            // The null test comes first so that finished() is not called on a missing recorder.
            if (options.recorder == nullptr || options.recorder->finished()) {
                Log::error("WINDOW: replay not saved: this run is not being recorded");
            } else if (engine.dataDir().empty()) {
                Log::error("WINDOW: replay not saved: the game runs without a data folder");
            } else {
                saveReplay(*options.recorder, engine.dataDir());
            }
        }
        // Screenshots are taken before this point, because the back buffer's contents are
        // undefined after a swap.
        window->swap();
        if (engine.quitRequested() || (lastFrame > 0 && frames >= lastFrame)) {
            break;
        }
        if (window->minimized()) {
            SDL_Delay(10);  // nothing shows; keep the game going without spinning
        } else if (throttle) {
            double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / frequency;
            // With 1 ms spent of about 4.17 ms, 3.17 ms remain and the cast cuts that to 3. A
            // frame already over the limit is not delayed, which also keeps a negative value out
            // of the unsigned cast.
            if (spent < kUnsyncedFrameTime) {
                SDL_Delay(static_cast<Uint32>((kUnsyncedFrameTime - spent) * 1000));
            }
        }
    }
    // GL objects can be freed only while their context exists, so the renderer shuts down before
    // the window goes. The renderer itself stays in the engine.
    renderer->shutdownGraphics();
    window.reset();
    return result;
}

}  // namespace platform
