/*
 * Runs a real windowed engine for a test and measures the picture it draws. The constructor builds
 * the engine over a content folder, a test then loads a scene, and screenshot() runs the window,
 * has the picture written as a PNG and reads it back into a Bitmap. The free functions below
 * sample that Bitmap with a top-left origin. The log position noted at construction is shared by
 * the log queries and the failure text, so earlier engines' lines stay out of them.
 */
#include "RenderTestSupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Log.h"
#include "platform/render/RenderModule.h"
#include "platform/window/WindowRunner.h"

namespace test {

void useOffscreenVideo() {
    // The final 0 tells setenv not to overwrite, which is what keeps a driver already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

bool glPresent(std::string& why) {
    for (const char* lib : {"libEGL.so.1", "libGL.so.1"}) {
        // The library is loaded just to see that it can be, then released; no context is made. One
        // of the two names is enough.
        if (void* h = dlopen(lib, RTLD_LAZY | RTLD_LOCAL)) {
            dlclose(h);
            return true;
        }
    }
    why = "neither libEGL.so.1 nor libGL.so.1 can be loaded";
    return false;
}

WindowEngine::WindowEngine(std::filesystem::path content) {
    platform::registerPlatformTypes();
    game::registerGameTypes();
    platform::Log::setEcho(std::getenv("MP_TEST_ECHO") != nullptr);
    // Marked before the engine is built, so that lines logged while it and its modules start up
    // are searched too.
    logStart_ = platform::Log::capturedTotal();
    platform::EngineOptions options;
    options.contentDir = std::move(content);
    options.dataDir = data_.path();
    options.headless = false;
    engine_ = std::make_unique<platform::Engine>(options);
    platform::installPlatformModules(*engine_);
    engine_->addModule(std::make_unique<platform::RenderModule>(*engine_));
    // The fixtures' pictures are checked pixel by pixel where things stand, so they are drawn
    // at the full resolution of the High preset whatever the default is; a test of the
    // presets themselves clears this (RenderModule::setQualityOverride).
    engine_->module<platform::RenderModule>()->setQualityOverride(1 + 2);
}

WindowEngine::~WindowEngine() {
    // Runs before the members are destroyed, so data_ still exists while the engine shuts down.
    engine_.reset();
}

void WindowEngine::load(const std::string& scene) {
    std::string error;
    // A failed ASSERT returns from this function alone; the calling test carries on with its next
    // statement.
    ASSERT_TRUE(engine_->scenes().loadNow(scene, error)) << error;
}

void WindowEngine::loadFile(const std::filesystem::path& file) {
    std::string error;
    ASSERT_TRUE(engine_->scenes().loadFileNow(file, error)) << error;
}

bool WindowEngine::logged(const std::string& text) const {
    return platform::Log::contains(text, logStart_);
}

int WindowEngine::countLogged(const std::string& text) const {
    int n = 0;
    for (const auto& line : platform::Log::capturedSince(logStart_)) {
        n += line.text.find(text) != std::string::npos ? 1 : 0;
    }
    return n;
}

platform::Bitmap WindowEngine::screenshot(int frames, glm::ivec2 size, const std::string& keepAs) {
    platform::WindowOptions options;
    options.size = size;
    options.frames = frames;
    options.screenshotPath = (data_.path() / "shot.png").string();
    // A picture without a keepAs name stays in the data folder as shot.png, which the next such
    // call overwrites.
    if (const char* dir = std::getenv("MP_TEST_SCREENSHOT_DIR"); dir && !keepAs.empty()) {
        options.screenshotPath = (std::filesystem::path(dir) / (keepAs + ".png")).string();
    }
    int code = platform::runWindow(*engine_, options);
    EXPECT_EQ(code, 0) << "the window did not run; last lines of the log:\n"
                       << [&] {
                              std::string all;
                              for (const auto& l : platform::Log::capturedSince(logStart_)) {
                                  all += l.text + "\n";
                              }
                              return all;
                          }();
    platform::Bitmap shot;
    std::string error;
    if (code == 0) {
        EXPECT_TRUE(platform::Bitmap::load(options.screenshotPath, shot, error)) << error;
    }
    return shot;
}

glm::ivec4 pixel(const platform::Bitmap& b, int x, int y) {
    x = std::clamp(x, 0, b.width() - 1);
    y = std::clamp(y, 0, b.height() - 1);
    // Rows lie one after another at four bytes a pixel: in a 1280 wide picture (700, 10) starts at
    // byte (10 * 1280 + 700) * 4 = 54000.
    const std::uint8_t* p = b.pixels().data() + (static_cast<std::size_t>(y) * b.width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool near(glm::ivec4 a, glm::ivec4 b, int tolerance) {
    glm::ivec4 d = glm::abs(a - b);
    return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance && d.w <= tolerance;
}

int countPixels(const platform::Bitmap& b, glm::ivec2 min, glm::ivec2 max,
                const std::function<bool(glm::ivec4)>& test) {
    int n = 0;
    // The box is clipped to the picture first; otherwise pixel() would clamp outside positions and
    // count edge pixels repeatedly.
    for (int y = std::max(min.y, 0); y < std::min(max.y, b.height()); ++y) {
        for (int x = std::max(min.x, 0); x < std::min(max.x, b.width()); ++x) {
            n += test(pixel(b, x, y)) ? 1 : 0;
        }
    }
    return n;
}

glm::vec2 centroid(const platform::Bitmap& b, glm::ivec2 min, glm::ivec2 max,
                   const std::function<bool(glm::ivec4)>& test, int* count) {
    glm::dvec2 sum(0);
    int n = 0;
    for (int y = std::max(min.y, 0); y < std::min(max.y, b.height()); ++y) {
        for (int x = std::max(min.x, 0); x < std::min(max.x, b.width()); ++x) {
            if (test(pixel(b, x, y))) {
                // Half a pixel is added to measure from pixel centres: a lone match at (10, 20)
                // gives (10.5, 20.5).
                sum += glm::dvec2(x + 0.5, y + 0.5);
                ++n;
            }
        }
    }
    if (count != nullptr) {
        *count = n;
    }
    // No match gives (-1, -1), a place no real centre can have.
    return n > 0 ? glm::vec2(sum / static_cast<double>(n)) : glm::vec2(-1);
}

}  // namespace test
