/*
 * Brings up SDL video, a window and a GL context in that order, and afterwards drains the event
 * queue for the game. Each pump splits events two ways: requests to the caller (quit, resize,
 * screenshot, replay) come back as flags, while input passes through the SdlInput bridge into
 * Input. The window and drawable sizes are cached and handed to the bridge whenever they change,
 * so pointer positions stay in step with what is drawn. Controllers are opened and closed as they
 * come and go.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/GlHeaders.h"

namespace platform {
namespace {

// The same mask is used to start and to quit, since SDL counts how often each subsystem was
// started.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

// Has to run before the window is created, because SDL picks the window's pixel format from these
// attributes. The reset first clears whatever an earlier request left behind.
void askForContext(bool gles) {
    SDL_GL_ResetAttributes();
    if (gles) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

// A variable that is set but empty counts as missing. SDL_VIDEODRIVER is included so that a driver
// chosen by the user is not replaced by the offscreen hint in open().
bool Window::displayExpected() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

std::unique_ptr<Window> Window::open(const Settings& settings, std::string& error) {
    if (!displayExpected()) {
        // Nothing to connect to: SDL would try X11 and Wayland first, and the Wayland library
        // prints its own complaint about that on the terminal.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // A fullscreen window stays up when focus moves away: whether the game pauses is for its
    // own rules to decide. Touches and the mouse are kept apart (SdlInput merges them itself).
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // SDL makes no touches from the mouse but does make mouse events from touches. Those carry
    // SDL_TOUCH_MOUSEID, by which SdlInput drops them; an observer of pumpEvents still sees them.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // A failed start returns before a Window exists, so its destructor does not quit subsystems
    // that never came up.
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("WINDOW: no video (") + SDL_GetError() + ")";
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    // Each side is raised on its own: 10x720 opens as 64x720.
    glm::ivec2 size = glm::max(settings.size, glm::ivec2(64, 64));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) {
        // The desktop kind of fullscreen keeps the current display mode, so the real size may
        // differ from the one asked for; refreshSizes reads it back.
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    askForContext(settings.gles);
    w->window_ptr_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                      SDL_WINDOWPOS_CENTERED, size.x, size.y, flags);
    if (w->window_ptr_ == nullptr) {
        error = std::string("WINDOW: cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(kSubsystems);
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_ptr_);
    if (w->context_ == nullptr) {
        error = std::string("WINDOW: no ") + (settings.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                " context (" + SDL_GetError() + ")";
        return nullptr;  // the destructor closes the window and the subsystems
    }
    w->gles_ = settings.gles;
    if (SDL_GL_MakeCurrent(w->window_ptr_, w->context_) != 0) {
        error = std::string("WINDOW: cannot use the GL context (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (settings.vsync) {
        // Adaptive vsync first (a late frame tears instead of waiting a whole refresh).
        w->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    } else {
        // With interval 0 a swap does not wait for the display. vsync_ stays false here, as it
        // does when the driver refuses both intervals above, and runWindow then limits the rate
        // itself.
        SDL_GL_SetSwapInterval(0);
    }
    // The sizes are zero until this call, and callers read drawableSize() right after opening.
    w->refreshSizes();
    return w;
}

// Tears down in reverse order: controllers while their subsystem still runs, then the context,
// then the window it was made for. The null tests cover a Window that open() gave up on half way.
Window::~Window() {
    for (auto& [id, pad] : controllers_) {
        SDL_GameControllerClose(pad);
    }
    controllers_.clear();
    if (context_ != nullptr) {
        // The context is detached from this thread before it is deleted.
        SDL_GL_MakeCurrent(window_ptr_, nullptr);
        SDL_GL_DeleteContext(context_);
    }
    if (window_ptr_ != nullptr) {
        SDL_DestroyWindow(window_ptr_);
    }
    // Only what this window started: the sound device belongs to the audio module.
    SDL_QuitSubSystem(kSubsystems);
}

// Reads both sizes, because on a high-density screen a 1280x720 window can have a 2560x1440
// drawable. The bridge needs the pair for its scale.
void Window::refreshSizes() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_ptr_, &w, &h);
    window_ = {w, h};
    SDL_GL_GetDrawableSize(window_ptr_, &w, &h);
    drawable_ = {w, h};
    bridge_.setSizes(window_, drawable_);
}

// A hidden window counts too, as neither has anything on screen to pace the loop by.
bool Window::minimized() const {
    return (SDL_GetWindowFlags(window_ptr_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// SDL gives null while no video driver is running, and a std::string must not be built from null.
std::string Window::videoDriver() const {
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

// Needs the context to be current; glGetString gives null on failure, shown as "?".
std::string Window::glDescription() const {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?");
}

// Empties the whole queue even after a quit request, so one call collects everything that happened
// since the last one. Flags only ever turn on during a pump, so two presses of F12 in one pump ask
// for one screenshot.
WindowEvents Window::pumpEvents(Input& input,
                                const std::function<void(const SDL_Event&)>& observer) {
    WindowEvents out;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // Called before any filtering, so the observer also gets events of other windows and keys
        // the game ignores.
        if (observer) {
            observer(e);
        }
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(window_ptr_)) {
                    break;
                }
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        out.quit = true;
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        // One resize can bring both events; reading the sizes again gives the same
                        // result. The sizes are refreshed first, since the next line passes the
                        // new drawable size on to the input.
                        refreshSizes();
                        input.setScreenSize(drawable_);
                        out.resized = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        // Held keys and fingers are let go; pausing is the game's call.
                        bridge_.releaseAll(input);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
                // For an added device, which is an index into the current device list; for a
                // removed one it is the instance id. The map is therefore keyed by instance id,
                // taken from the opened pad.
                if (SDL_IsGameController(e.cdevice.which)) {
                    if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                        int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                        if (controllers_.count(id) == 0) {
                            controllers_[id] = pad;
                            Log::info(std::string("WINDOW: game controller \"") +
                                      (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad)
                                                                   : "unnamed") +
                                      "\" connected");
                        } else {
                            // The pad was already open, so SDL only raised its count; this close
                            // takes that extra open back.
                            SDL_GameControllerClose(pad);
                        }
                    }
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                if (auto it = controllers_.find(e.cdevice.which); it != controllers_.end()) {
                    SDL_GameControllerClose(it->second);
                    controllers_.erase(it);
                    // An unplugged pad sends no ups for what it held. The bridge does not record
                    // which device holds what, so keyboard keys and touches are let go too.
                    bridge_.releaseAll(input);
                }
                break;
            case SDL_KEYDOWN:
                // F12 both sets the flag and goes on to the game as Key::F12. F11 has no mapping
                // in SdlInput, so it has no effect but the flag.
                if (e.key.keysym.sym == SDLK_F12 && e.key.repeat == 0) {
                    out.screenshot = true;
                }
                if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) {
                    out.saveReplay = true;
                }
                bridge_.handle(e, input);
                break;
            default:
                bridge_.handle(e, input);
                break;
        }
    }
    return out;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_ptr_);
}

}  // namespace platform
