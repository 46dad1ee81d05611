/*
 * Shows a recording in a window and sets its pace by holding the engine inside render() until the
 * next frame is due. open() makes the window and adds the modules needed; graphics come up later,
 * in bringUp(), at the first frame to be watched. From then on render() swaps, moves the due time
 * on and loops over pump(), which feeds events to the controls, until time, a step or closing lets
 * it return. holdLastFrame() keeps the final picture up after the recording. Once closed_ is set,
 * these entry points do nothing more.
 */
#include "platform/window/ReplayWindow.h"

#include <SDL.h>

#include <algorithm>

#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRunner.h"

namespace platform {
namespace {

// Behind by more than this (a slow machine at 4x), the replay stops trying to catch up.
constexpr double kMostBehind = 0.25;
// While frames are skipped unseen, the window's events are still taken this often.
constexpr double kSkipPumpSeconds = 0.1;

// Counts from an arbitrary start, so only differences between two readings mean something.
double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Works on key codes, which follow the keyboard layout, not the physical position. A key without a
// meaning here gives nullopt.
std::optional<ReplayKey> replayKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_SPACE:
        case SDLK_p:
            return ReplayKey::Pause;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
        case SDLK_LEFTBRACKET:
            return ReplayKey::Slower;
        case SDLK_EQUALS:
        case SDLK_PLUS:
        case SDLK_KP_PLUS:
        case SDLK_RIGHTBRACKET:
            return ReplayKey::Faster;
        case SDLK_1:
            return ReplayKey::Speed1;
        case SDLK_2:
            return ReplayKey::Speed2;
        case SDLK_3:
            return ReplayKey::Speed3;
        case SDLK_4:
            return ReplayKey::Speed4;
        case SDLK_PERIOD:
            return ReplayKey::StepFrame;
        case SDLK_c:
            return ReplayKey::FreeCamera;
        case SDLK_w:
            return ReplayKey::Forward;
        case SDLK_s:
            return ReplayKey::Back;
        case SDLK_a:
            return ReplayKey::Left;
        case SDLK_d:
            return ReplayKey::Right;
        case SDLK_e:
            return ReplayKey::Up;
        case SDLK_q:
            return ReplayKey::Down;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return ReplayKey::Fast;
        default:
            return std::nullopt;
    }
}

}  // namespace

ReplayWindow::ReplayWindow(Engine& engine, Options options)
    : engine_(engine), options_(std::move(options)) {}

ReplayWindow* ReplayWindow::open(Engine& engine, const Options& options, std::string& error) {
    if (engine.options().headless) {
        // Checked before anything is created, so this refusal leaves the engine as it was.
        error = "WINDOW: the engine was made headless, so nothing would be drawn";
        return nullptr;
    }
    Window::Settings settings;
    settings.size = options.size;
    settings.fullscreen = options.fullscreen;
    settings.title = "Moto Pursuit replay";
    // The replay keeps its own time; waiting for the display would cap it at 1x.
    settings.vsync = false;
    std::unique_ptr<Window> window = Window::open(settings, error);
    if (!window) {
        return nullptr;
    }
    // Frames before watchFrom run unseen, so the window stays hidden until bringUp() shows it.
    if (options.watchFrom > 1) {
        SDL_HideWindow(window->handle());
    }
    if (engine.module<AudioModule>() == nullptr) {
        engine.addModule(std::make_unique<AudioModule>());
    }
    // A renderer or audio module the engine already has is reused. The renderer must be in place
    // before the presenter, which keeps a plain pointer to it.
    RenderModule* renderer = engine.module<RenderModule>();
    if (renderer == nullptr) {
        engine.addModule(std::make_unique<RenderModule>(engine));
        renderer = engine.module<RenderModule>();
    }
    std::unique_ptr<ReplayWindow> presenter(new ReplayWindow(engine, options));
    presenter->window_ = std::move(window);
    presenter->renderer_ = renderer;
    // Taken before the move, which hands ownership to the engine; the caller gets a pointer that
    // owns nothing.
    ReplayWindow* raw = presenter.get();
    engine.addModule(std::move(presenter));
    return raw;
}

ReplayWindow::~ReplayWindow() {
    // Graphics were brought up on this window, so they go down before it does. The renderer must
    // still be alive at this point; after close() has shut the graphics down, this step is
    // skipped.
    if (renderer_ != nullptr && renderer_->graphicsReady()) {
        renderer_->setViewOverride(std::nullopt);
        renderer_->shutdownGraphics();
    }
    window_.reset();
}

bool ReplayWindow::bringUp(Engine& engine) {
    std::string error;
    // A failure here ends the replay through close(), and callers must stop on false.
    if (!renderer_->initGraphics(window_->gles(), error)) {
        Log::error(error);
        close(engine);
        return false;
    }
    renderer_->setFramebufferSize(window_->drawableSize());
    SDL_ShowWindow(window_->handle());
    shown_ = true;
    // The clock starts now, so the time spent skipping unseen frames doesn't count as being
    // behind.
    due_ = seconds();
    Log::info("REPLAY: showing from frame " + std::to_string(options_.frame()) + " of " +
              std::to_string(options_.frames) +
              " (Space pauses, 1-4 set the speed, C the free camera)");
    return true;
}

void ReplayWindow::close(Engine& engine) {
    if (closed_) {
        return;
    }
    // Set first, so closing again, say by Escape and the window's close button in one pump, does
    // nothing.
    closed_ = true;
    engine.quit();
    if (auto* audio = engine.module<AudioModule>()) {
        // The replay may be closed while paused, and the sound would otherwise stay paused.
        audio->pauseAll(false);
    }
    // Frames still to come in this command of a script run are not drawn.
    if (renderer_->graphicsReady()) {
        renderer_->setViewOverride(std::nullopt);
        renderer_->shutdownGraphics();
    }
}

// Takes the waiting events and refreshes the title; false means the replay is closed and the
// caller must leave its loop without touching the graphics.
bool ReplayWindow::pump(Engine& engine) {
    lastPump_ = seconds();
    Input ignored;  // the game's input comes from the recording, never from this window
    auto observe = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN: {
                if (e.key.keysym.sym == SDLK_ESCAPE) {
                    close(engine);
                    return;
                }
                auto key = replayKey(e.key.keysym.sym);
                // Repeats are dropped because holding Space would flip the pause over and over.
                // For StepFrame they are let through, so holding the key steps on frame after
                // frame.
                if (!key || (e.key.repeat != 0 && *key != ReplayKey::StepFrame)) {
                    return;
                }
                // Without a main camera the free camera starts from a default pose.
                ViewPose from;
                if (const Camera* camera = Camera::main()) {
                    from = {camera->node().position(), camera->node().rotation()};
                }
                controls_.keyDown(*key, from);
                break;
            }
            case SDL_KEYUP:
                if (auto key = replayKey(e.key.keysym.sym)) {
                    controls_.keyUp(*key);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                dragging_ = true;
                break;
            case SDL_MOUSEBUTTONUP:
                dragging_ = false;
                break;
            case SDL_MOUSEMOTION:
                if (dragging_) {
                    controls_.drag(glm::vec2(static_cast<float>(e.motion.xrel),
                                             static_cast<float>(e.motion.yrel)));
                }
                break;
            default:
                break;
        }
    };
    WindowEvents events = window_->pumpEvents(ignored, observe);
    if (events.quit) {
        close(engine);
    }
    // Covers both Escape and the window's close button. The code below uses the renderer, whose
    // graphics close() has shut down.
    if (closed_) {
        return false;
    }
    if (events.resized) {
        renderer_->setFramebufferSize(window_->drawableSize());
    }
    // Before bringUp() there is no framebuffer to read, so a request during skipping is passed
    // over.
    if (events.screenshot && shown_) {
        if (options_.screenshotDir.empty()) {
            Log::error("WINDOW: screenshot not saved: the game runs without a data folder");
        } else {
            std::filesystem::path file = datedFile(options_.screenshotDir, "screenshot-", ".png");
            std::string error;
            if (renderer_->readFramebuffer().savePng(file, error)) {
                Log::info("WINDOW: screenshot saved to " + file.string());
            } else {
                Log::error("WINDOW: screenshot not saved: " + error);
            }
        }
    }
    std::string title = "Moto Pursuit replay: " + options_.name + " - frame " +
                        std::to_string(options_.frame()) + "/" + std::to_string(options_.frames) +
                        " - " + controls_.status();
    // pump() runs many times per frame, so the title is set only when its text changes.
    if (title != lastTitle_) {
        SDL_SetWindowTitle(window_->handle(), title.c_str());
        lastTitle_ = title;
    }
    return true;
}

void ReplayWindow::updateView() {
    // nullopt hands the view back to the game's camera, so putting the free camera away needs no
    // other step.
    renderer_->setViewOverride(controls_.freeCamera() ? std::optional<ViewPose>(controls_.pose())
                                                      : std::nullopt);
}

void ReplayWindow::present(Engine& engine, bool redraw) {
    updateView();
    if (redraw) {
        renderer_->render(engine);
    }
    window_->swap();
}

// Paces the replay: the engine can't go on to the next frame until this returns, which is also how
// pausing works.
void ReplayWindow::render(Engine& engine) {
    if (closed_) {
        return;
    }
    if (!shown_) {
        // With watchFrom at 100, frames are skipped while frame() is 98 or less, and the window
        // comes up at 99. Skipped frames return without waiting, so they run as fast as the engine
        // can.
        if (options_.frame() + 1 < options_.watchFrom) {
            if (seconds() - lastPump_ > kSkipPumpSeconds) {
                pump(engine);
            }
            return;
        }
        if (!bringUp(engine)) {
            return;
        }
        present(engine, true);  // this frame went by before the window was up
    } else {
        // Nothing is drawn here: the swap relies on the renderer having already drawn this frame.
        window_->swap();
    }
    // Added to the previous due time, not to now, so small delays are made up later. A recorded
    // 0.02 s adds 0.01 s at 2x and 0.04 s at 0.5x.
    due_ += controls_.realTimeFor(engine.time().unscaledDeltaAsDouble());
    double last = seconds();
    // With due_ at 10.00 and the clock at 10.60, due_ becomes 10.35 and the rest of the delay is
    // forgotten.
    due_ = std::max(due_, last - kMostBehind);
    while (true) {
        if (!pump(engine)) {
            return;
        }
        const double now = seconds();
        const bool moved = controls_.fly(now - last);
        last = now;
        auto* audio = engine.module<AudioModule>();
        if (controls_.paused()) {
            // audioPaused_ remembers what was last asked for, so the sound is paused or resumed
            // once per change, not on each turn of the loop.
            if (audio != nullptr && !audioPaused_) {
                audio->pauseAll(true);
                audioPaused_ = true;
            }
            if (controls_.takeStep()) {
                // Leaving the loop lets the engine play one frame. The replay is still paused, so
                // the next call waits here again.
                due_ = now;
                break;
            }
            // The engine is held, so a flying camera shows only if the same frame is drawn again
            // here.
            if (moved) {
                present(engine, true);
            }
            SDL_Delay(10);
            // Moves along with the clock, so a long pause leaves nothing to catch up on when play
            // resumes.
            due_ = now;
            continue;
        }
        if (audio != nullptr && audioPaused_) {
            audio->pauseAll(false);
            audioPaused_ = false;
        }
        // Set before leaving, so the frame the engine draws next already uses the current view.
        updateView();
        if (now >= due_) {
            break;
        }
        // Sleeps at most 5 ms at a time to keep taking events: 12 ms left becomes about 5, 5 and
        // 2. Less than 1 ms is cut to 0, and the loop simply turns until the time comes.
        SDL_Delay(static_cast<Uint32>(std::clamp((due_ - now) * 1000.0, 0.0, 5.0)));
    }
}

void ReplayWindow::holdLastFrame(Engine& engine) {
    if (closed_) {
        return;
    }
    // The recording can end before watchFrom was reached; its last frame is then shown all the
    // same.
    if (!shown_) {
        if (!bringUp(engine)) {
            return;
        }
        present(engine, true);
    }
    Log::info("REPLAY: the end of the recording; close the window to quit");
    double last = seconds();
    double drawn = 0;
    while (pump(engine)) {
        const double now = seconds();
        const bool moved = controls_.fly(now - last);
        last = now;
        // Redrawn at least about twice a second even when the camera rests, so a new window size
        // or a camera put away shows up without any movement.
        if (moved || now - drawn > 0.5) {
            present(engine, true);
            drawn = now;
        }
        SDL_Delay(10);
    }
}

}  // namespace platform
