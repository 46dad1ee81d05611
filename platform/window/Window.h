#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "platform/window/SdlInput.h"

struct SDL_Window;
struct _SDL_GameController;

namespace platform {

class Input;

/// What the player asked of one pump of the window's events.
struct WindowEvents {
    bool quit = false;
    bool resized = false;
    bool screenshot = false;  // F12
    bool saveReplay = false;  // F11: save the last two minutes as a replay
};

/// The SDL window with its GL context: OpenGL 3.3 core (or GL ES 3.0), a 24-bit depth buffer,
/// vsync when the driver offers it. Events are turned into engine input by SdlInput. With no
/// display SDL's "offscreen" driver (EGL with Mesa's software GL) renders all the same.
class Window {
public:
    struct Settings {
        glm::ivec2 size{1280, 720};
        bool fullscreen = false;
        std::string title = "Moto Pursuit";
        /// Ask for GL ES 3.0 instead of desktop GL 3.3 core (what a phone has).
        bool gles = false;
        bool vsync = true;
    };

    /// Whether the environment names a display (X11's DISPLAY or WAYLAND_DISPLAY), or names
    /// SDL's video driver itself. Without one, open() goes straight to SDL's offscreen driver.
    static bool displayExpected();

    /// Opens the window and makes its context current; nullptr with `error` (one line, SDL's
    /// reason included) when there is no video or no suitable GL.
    static std::unique_ptr<Window> open(const Settings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Takes every waiting event: input goes to `input`, resizes update the sizes (and the
    /// input's screen size), closing the window or SDL's quit asks to quit. `observer`, when
    /// given, sees every event first (a replay window reads its own keys there).
    WindowEvents pumpEvents(Input& input,
                            const std::function<void(const SDL_Event&)>& observer = {});
    void swap();

    glm::ivec2 drawableSize() const { return drawable_; }
    glm::ivec2 windowSize() const { return window_; }
    bool gles() const { return gles_; }
    bool vsync() const { return vsync_; }
    bool minimized() const;
    /// "offscreen", "x11", "wayland"...
    std::string videoDriver() const;
    /// GL_VERSION and GL_RENDERER, for the log.
    std::string glDescription() const;
    SDL_Window* handle() const { return window_ptr_; }
    SdlInput& inputBridge() { return bridge_; }

private:
    Window() = default;
    void refreshSizes();

    SDL_Window* window_ptr_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    glm::ivec2 window_{0};
    glm::ivec2 drawable_{0};
    SdlInput bridge_;
    std::map<int, _SDL_GameController*> controllers_;
};

}  // namespace platform
