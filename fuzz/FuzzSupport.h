#pragma once

// What every fuzz target shares: the game's types registered once, quiet logs, and a headless
// engine over a content folder for the loaders that need one.
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/GameTypes.h"
#include "app/HtmlText.h"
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

// With MP_FUZZ_ECHO set, what a target says about an input (a refusal, what it built) goes to
// stderr, for looking at one input by hand.
inline void show(std::string_view what) {
    static const bool echo = std::getenv("MP_FUZZ_ECHO") != nullptr;
    if (echo) {
        std::fprintf(stderr, "fuzz: %s\n", platform::Log::printable(what, 600).c_str());
    }
}

// What a refusal may be: one short line a terminal shows as it is. No line breaks or other
// control characters, UTF-8 throughout, and nothing from the input quoted at length (a message
// quotes a few values of at most Log::kMaxQuotedBytes, escaped).
constexpr std::size_t kMaxMessageBytes = 2048;
[[noreturn]] inline void badLine(std::string_view line, const char* why) {
    // Shown escaped (and cut) so that the finding itself can be read.
    std::fprintf(stderr, "fuzz: a message that is %s (%zu bytes): %s\n", why, line.size(),
                 platform::Log::printable(line, 600).c_str());
    __builtin_trap();
}
inline void expectOneLine(std::string_view line) {
    if (line.empty()) {
        badLine(line, "empty");
    }
    if (line.size() > kMaxMessageBytes) {
        badLine(line, "too long");
    }
    if (!game::isValidUtf8(line)) {
        badLine(line, "not UTF-8");
    }
    for (char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            badLine(line, "more than one plain line");
        }
    }
}

// A folder of this process's own for readers that take a file, in memory where there is a
// /dev/shm, so that writing each input costs little. Removed again when the run ends.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        std::filesystem::path base = "/dev/shm";
        if (!std::filesystem::is_directory(base, ec)) {
            base = std::filesystem::temp_directory_path();
        }
        path_ = base / ("mp-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline const std::filesystem::path& scratchDir() {
    static const ScratchDir dir;
    return dir.path();
}

inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data,
                      std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace fuzz
