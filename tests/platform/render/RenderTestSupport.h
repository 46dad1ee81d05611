#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "helpers/TestEngine.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/render/Bitmap.h"

namespace test {

/// Points SDL at its offscreen driver (EGL on Mesa's software GL), so window tests need no
/// display; a driver chosen in the environment (SDL_VIDEODRIVER=x11 under xvfb-run) is kept.
void useOffscreenVideo();

/// Whether the machine has any GL at all (libEGL or libGL); `why` says what is missing. Window
/// tests skip, saying why, only then: with GL present, a window that does not open fails them.
bool glPresent(std::string& why);

#define MP_REQUIRE_GL()                                          \
    do {                                                         \
        std::string mpNoGl;                                      \
        if (!::test::glPresent(mpNoGl)) {                        \
            GTEST_SKIP() << "no GL on this machine: " << mpNoGl; \
        }                                                        \
        ::test::useOffscreenVideo();                             \
    } while (0)

/// An engine made for window mode (not headless) over the fixture scenes, with the platform's
/// modules and a RenderModule drawing at the High quality preset, and its own data folder.
class WindowEngine {
public:
    explicit WindowEngine(std::filesystem::path content = MP_TEST_SCENES);
    ~WindowEngine();

    platform::Engine& operator*() { return *engine_; }
    platform::Engine* operator->() { return engine_.get(); }
    const std::filesystem::path& dataDir() const { return data_.path(); }
    void load(const std::string& scene);
    /// Loads a scene file outside the build list (the fixtures under tests/scenes/render).
    void loadFile(const std::filesystem::path& file);
    bool logged(const std::string& text) const;
    /// How many log lines since this engine started contain `text`.
    int countLogged(const std::string& text) const;

    /// Runs the window for `frames` frames at `size` and returns the last frame as saved by
    /// --screenshot (empty, with a test failure, if the run failed).
    platform::Bitmap screenshot(int frames, glm::ivec2 size = {1280, 720},
                                const std::string& keepAs = {});

private:
    TempDir data_;
    std::size_t logStart_ = 0;
    std::unique_ptr<platform::Engine> engine_;
};

/// Runs `fn` in every frame's update, with the frame number (1 for the first).
class FrameHook : public platform::Component {
public:
    std::function<void(int)> fn;
    void update() override {
        if (fn) {
            fn(++frame_);
        }
    }

private:
    int frame_ = 0;
};

/// Colour of a pixel, 0..255 per channel.
glm::ivec4 pixel(const platform::Bitmap& b, int x, int y);
/// Whether two colours are within `tolerance` on every channel.
bool near(glm::ivec4 a, glm::ivec4 b, int tolerance);
/// How many pixels in the box [x0, x1) x [y0, y1) (top-left origin) satisfy `test`.
int countPixels(const platform::Bitmap& b, glm::ivec2 min, glm::ivec2 max,
                const std::function<bool(glm::ivec4)>& test);
/// The centre of the pixels in the box [min, max) that satisfy `test`, and how many there are.
glm::vec2 centroid(const platform::Bitmap& b, glm::ivec2 min, glm::ivec2 max,
                   const std::function<bool(glm::ivec4)>& test, int* count = nullptr);

}  // namespace test
