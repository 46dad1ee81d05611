#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

namespace platform {

class Engine;
class ReplayRecorder;

/// How the game's window opens (the app's --size WxH, --fullscreen, --screenshot FILE and
/// --frames N).
struct WindowOptions {
    glm::ivec2 size{1280, 720};
    bool fullscreen = false;
    /// Save the frame drawn after `frames` frames (at least 1) to this PNG, then quit.
    std::string screenshotPath;
    /// Quit after this many frames; -1 runs until the window closes or the game quits.
    int frames = -1;
    /// The window's title; empty: "Moto Pursuit".
    std::string title;
    /// Refuse to run (one line, exit code 2) when there is no display to show the window on,
    /// instead of drawing into an invisible offscreen window: for play, where nobody would see
    /// the game. Runs that only draw frames for a screenshot leave it off.
    bool requireDisplay = false;
    /// The run's recording (the engine's first module), for the F11 key; none: F11 says so.
    ReplayRecorder* recorder = nullptr;
    /// Called between frames, after the window's events: where something that plays the game
    /// (the level-playing bot) queues its input, as the window queues a player's.
    std::function<void()> beforeFrame;
};

/// How much play F11 keeps in view: the file it saves shows its last this many seconds.
constexpr double kSavedReplaySeconds = 120;

/// Plays `engine` in a window until the window closes, the game calls engine.quit(), or the
/// frame count runs out. Opens an SDL window with an OpenGL 3.3 core context (vsync on),
/// installs the RenderModule (and an AudioModule when the engine has none), feeds SDL's events
/// into engine.input() (screen pixels, origin bottom left; setScreenSize on resizes), and runs
/// engine.step() with the real time since the last frame (at most 0.1 s, so a stall does not
/// leap the game ahead), rounded to whole microseconds so a recording stores each in two bytes.
/// F12 saves a screenshot PNG into the data folder; F11 saves the recording so far as
/// "replays/<date>-<time>.mpreplay" there, shown from its last two minutes. The engine must have
/// been made with EngineOptions.headless = false, or nothing would be drawn.
///
/// Returns 0 after a normal end; prints one error line and returns 2 when no window or GL
/// context can be made, the engine is headless, the screenshot cannot be written, or the
/// options require a display and there is none. The prefs
/// are never touched here: every write is already durable when it returns.
int runWindow(Engine& engine, const WindowOptions& options);

/// `dir`/`prefix`YYYYmmdd-HHMMSS`extension`, with "-2", "-3"... when that is taken.
std::filesystem::path datedFile(const std::filesystem::path& dir, std::string_view prefix,
                                std::string_view extension);

/// Reads "1280x720" (also "1280X720"); false with `error` for anything else or a size outside
/// 64..16384.
bool parseWindowSize(std::string_view text, glm::ivec2& size, std::string& error);

}  // namespace platform
