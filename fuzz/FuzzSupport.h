#pragma once

// What every fuzz target shares: the game's types registered once, quiet logs, and a headless
// engine over a content folder for the loaders that need one.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace fuzz {

inline void registerTypes() {
    static const bool done = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        platform::Log::setEcho(std::getenv("MP_FUZZ_ECHO") != nullptr);
        platform::registerPlatformTypes();
        game::registerGameTypes();
        return true;
    }();
    (void)done;
}

// The game's own content folder, or the test fixtures: the targets read templates, materials
// and clips from it.
inline std::filesystem::path contentDir(const char* which = "content") {
    const std::filesystem::path source(MP_SOURCE_DIR);
    return std::string(which) == "tests" ? source / "tests" / "scenes" : source / "content";
}

// One engine for the whole run: the loaders keep what they read in caches of their own.
inline platform::Engine& sharedEngine(const char* which = "content") {
    static std::unique_ptr<platform::Engine> engine = [which] {
        registerTypes();
        platform::EngineOptions options;
        options.contentDir = contentDir(which);
        options.headless = true;
        options.logToFile = false;
        return std::make_unique<platform::Engine>(options);
    }();
    return *engine;
}

// The capture of log lines grows with every input otherwise.
inline void forgetLog() {
    platform::Log::clearCapture();
}

}  // namespace fuzz
