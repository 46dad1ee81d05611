/*
 * Gives each test a headless engine with a temporary data folder of its own. The constructor
 * registers the types before it builds the engine, and marks the place in the log from which
 * logged and lastError search.
 */
#include "helpers/TestEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/Platform.h"

#include "helpers/Recorder.h"
#include "app/GameTypes.h"

namespace test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "mp-test-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so `pattern` is the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        // Never fall back to a shared folder: the destructor removes what it holds.
        throw std::runtime_error("cannot make a temporary folder from " + pattern);
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) {
        return;
    }
    std::error_code ec;
    // Gives the owner rights back on the folder itself, in case a test took them away; errors go
    // into `ec`, so the destructor does not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

TestEngine::TestEngine(std::filesystem::path content, bool withPlatform) {
    platform::registerPlatformTypes();
    game::registerGameTypes();
    Recorder::registerType();
    platform::Log::setEcho(std::getenv("MP_TEST_ECHO") != nullptr);
    // Taken before the engine is built, so lines logged while it starts count too.
    logStart_ = platform::Log::capturedTotal();
    platform::EngineOptions options;
    options.contentDir = std::move(content);
    options.dataDir = data_.path();
    options.headless = true;
    engine_ = std::make_unique<platform::Engine>(options);
    if (withPlatform) {
        platform::installPlatformModules(*engine_);
    }
}

bool TestEngine::until(const std::function<bool()>& done, double timeout) {
    // Rounds because the division can fall just short: 0.3 / 0.1 gives 2.999..., which would be
    // cut to 2 frames instead of 3.
    long frames = std::lround(timeout / engine_->options().frameStep);
    for (long i = 0; i < frames; ++i) {
        if (done()) {
            return true;
        }
        engine_->step();
    }
    // One more look, for a condition met by the last step.
    return done();
}

std::vector<std::string> TestEngine::eventLog() const {
    std::vector<std::string> lines;
    std::ifstream in(data_.path() / "EventLog.txt");
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TestEngine::~TestEngine() {
    // Ends the engine while its data folder still exists, since members are destroyed only after
    // this body.
    engine_.reset();
}

void TestEngine::load(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(engine_->scenes().loadNow(scene, error)) << error;
}

bool TestEngine::logged(const std::string& text) const {
    return platform::Log::contains(text, logStart_);
}

std::string TestEngine::lastError() const {
    std::string last;
    for (const auto& line : platform::Log::capturedSince(logStart_)) {
        if (line.level == platform::LogLevel::Error) {
            last = line.text;
        }
    }
    return last;
}

}  // namespace test
