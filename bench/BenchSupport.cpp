/*
 * Sets up and tears down what a benchmark runs on: a temporary folder, the engine options and an
 * engine that owns both its folder and its lifetime.
 */
#include "BenchSupport.h"

#include <stdlib.h>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Log.h"

namespace bench {

namespace fs = std::filesystem;

fs::path makeScratchFolder(const std::string& what) {
    std::string pattern = (fs::temp_directory_path() / ("mp-bench-" + what + "-XXXXXX")).string();
    // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
    return ::mkdtemp(pattern.data()) != nullptr ? fs::path(pattern) : fs::path();
}

ScratchDir::ScratchDir(const std::string& what) : path_(makeScratchFolder(what)) {}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    fs::remove_all(path_, ec);
}

platform::EngineOptions gameOptions(const fs::path& data) {
    platform::Log::setEcho(false);
    platform::registerPlatformTypes();
    game::registerGameTypes();
    platform::EngineOptions options;
    options.contentDir = fs::path(MP_SOURCE_DIR) / "content";
    options.dataDir = data;
    options.logToFile = false;
    return options;
}

GameEngine::GameEngine(const std::string& what)
    : dir_(what), engine_(std::make_unique<platform::Engine>(gameOptions(dir_.path()))) {}

GameEngine::~GameEngine() {
    // Reset explicitly, because members are otherwise destroyed only after this body.
    engine_.reset();
    platform::Log::clearCapture();
}

}  // namespace bench
