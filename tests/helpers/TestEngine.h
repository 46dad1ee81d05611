#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace test {

/// A fresh temporary folder, removed again when the test ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// A headless engine over a content folder (the test fixtures by default) with its own data
/// folder, and quiet logs that the test can read.
class TestEngine {
public:
    /// `withPlatform` adds the standard modules (interface, audio, analytics) as the game has
    /// them; engine tests that add their own leave it off.
    explicit TestEngine(std::filesystem::path content = MP_TEST_SCENES, bool withPlatform = false);
    ~TestEngine();

    platform::Engine& operator*() { return *engine_; }
    platform::Engine* operator->() { return engine_.get(); }
    platform::Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    /// Loads a scene of the build list between frames; fails the test when it is refused.
    void load(const std::string& scene);
    /// Whether a log line since this engine started contains `text`.
    bool logged(const std::string& text) const;
    std::string lastError() const;
    /// Steps frames until `done` holds or `timeout` seconds of frames have passed.
    bool until(const std::function<bool()>& done, double timeout);
    /// The lines of EventLog.txt in the data folder.
    std::vector<std::string> eventLog() const;

private:
    TempDir data_;
    std::size_t logStart_ = 0;
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace test
