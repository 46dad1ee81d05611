#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/core/EngineModule.h"
#include "platform/window/ReplayControls.h"

namespace platform {

class Engine;
class RenderModule;
class Window;

/// Shows a replay in a window while it plays: each frame is drawn and then held on screen for
/// its recorded length divided by the speed. The window's keys never reach the game (its input
/// comes from the recording); they drive ReplayControls: Space or P pauses, 1 2 3 4 (or - and
/// +) choose 0.5x, 1x, 2x, 4x, "." steps one frame while paused, C takes out a free camera
/// (W A S D, Q E, Shift, mouse drag), F12 saves a screenshot, Escape or closing the window
/// ends the replay.
///
/// Frames before the file's watch mark (a "last two minutes" file holds the whole session) are
/// played through unseen and undrawn, so the window opens where the part to watch begins.
class ReplayWindow final : public EngineModule {
public:
    struct Options {
        glm::ivec2 size{1280, 720};
        bool fullscreen = false;
        /// 1-based frame the window starts showing at.
        std::uint64_t watchFrom = 0;
        std::uint64_t frames = 0;
        /// Where F12 screenshots go; empty: none.
        std::filesystem::path screenshotDir;
        std::string name;
        /// The replay's current frame (1-based).
        std::function<std::uint64_t()> frame;
    };

    /// Opens the window (hidden until the watch mark) and adds the renderer and this
    /// presenter, after every module already installed, to `engine` (made with headless off).
    /// Nullptr with `error` when no window or GL context can be made.
    static ReplayWindow* open(Engine& engine, const Options& options, std::string& error);
    ~ReplayWindow() override;

    /// After the renderer drew the frame: shows it and waits its time (or while paused).
    void render(Engine& engine) override;
    /// After the last frame: keeps showing it (the free camera still flies) until the window
    /// is closed.
    void holdLastFrame(Engine& engine);
    /// The window was closed or Escape pressed.
    bool closed() const { return closed_; }
    const ReplayControls& controls() const { return controls_; }

private:
    ReplayWindow(Engine& engine, Options options);

    bool bringUp(Engine& engine);
    /// Takes the window's events; false once the window is closed.
    bool pump(Engine& engine);
    void present(Engine& engine, bool redraw);
    void updateView();
    void close(Engine& engine);

    Engine& engine_;
    Options options_;
    std::unique_ptr<Window> window_;
    RenderModule* renderer_ = nullptr;
    ReplayControls controls_;
    bool shown_ = false;
    bool closed_ = false;
    bool dragging_ = false;
    bool audioPaused_ = false;
    double due_ = 0;  // when the shown frame's time is up (performance-counter seconds)
    double lastPump_ = 0;
    std::string lastTitle_;
};

}  // namespace platform
