// Plays every scene of the build list for several rounds in one process, the way a long session
// on a phone would, and checks that resident memory stays flat from round to round. Under the
// sanitizer build (`make soak`) any memory error, undefined behaviour or leak also stops it.
//
// A round is a play script: tools/soak/scenes/<scene>.txt when there is one (it loads the scene
// itself); otherwise the scene loaded afresh and played by the level-playing bot (`autoplay 60`)
// once the game has it, or else ten seconds of frames.
//
//   mp-soak [--rounds N] [--content DIR] [--data-dir DIR] [--growth-kb KB]
#include <malloc.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MP_ASAN 1
#endif
#ifndef MP_ASAN
#define MP_ASAN 0
#endif
#if MP_ASAN
// The sanitizer runtime's count of live heap bytes (declared in clang's
// <sanitizer/allocator_interface.h>, which gcc does not ship).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/script/ScriptRunner.h"

namespace {

namespace fs = std::filesystem;

// Bytes the program holds on the heap now. Under AddressSanitizer its own count, which leaves
// out freed memory still held in quarantine (resident memory would grow with that until the
// quarantine is full); otherwise the C library's.
long heapKilobytes() {
#if MP_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    return static_cast<long>(mallinfo2().uordblks / 1024);
#endif
}

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::string roundScript(const fs::path& scripts, const std::string& scene, bool bot) {
    std::ifstream own(scripts / (scene + ".txt"));
    std::stringstream text;
    if (own) {
        text << own.rdbuf();  // it loads the scene itself, after setting what it needs
        return text.str();
    }
    // The hook for the level-playing bot: once `autoplay` exists every scene gets played by it.
    text << "scene " << scene << "\n" << (bot ? "autoplay 60\n" : "wait 10\n");
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    fs::path content = fs::path(MP_SOURCE_DIR) / "content";
    fs::path data;
    long growthLimitKb = 256;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--rounds") {
            rounds = std::atoi(argv[i + 1]);
        } else if (flag == "--content") {
            content = argv[i + 1];
        } else if (flag == "--data-dir") {
            data = argv[i + 1];
        } else if (flag == "--growth-kb") {
            growthLimitKb = std::atol(argv[i + 1]);
        } else {
            std::cerr << "mp-soak: unknown option " << flag << "\n";
            return 2;
        }
    }
    if (rounds < 2) {
        std::cerr << "mp-soak: --rounds needs at least 2 to compare memory between rounds\n";
        return 2;
    }
    std::string folder = (fs::temp_directory_path() / "mp-soak-XXXXXX").string();
    if (data.empty()) {
        if (mkdtemp(folder.data()) == nullptr) {
            std::cerr << "mp-soak: cannot make a data folder\n";
            return 2;
        }
        data = folder;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::Log::setEcho(false);
    platform::registerPlatformTypes();
    game::registerGameTypes();

    platform::EngineOptions options;
    options.contentDir = content;
    options.dataDir = data;
    options.headless = true;
    int failures = 0;
    {
        platform::Engine engine(options);
        platform::installPlatformModules(engine);
        std::ostringstream out;
        platform::ScriptRunner runner(engine, out);
        platform::installScriptCommands(engine, runner);
        game::installGameScriptCommands(engine, runner, out);
        const bool bot = runner.hasCommand("autoplay");
        const fs::path scripts = fs::path(MP_SOURCE_DIR) / "tools" / "soak" / "scenes";
        if (engine.scenes().sceneCount() == 0) {
            std::cerr << "mp-soak: no scenes in " << content.string() << "\n";
            return 2;
        }
        std::printf("%-16s %5s %12s %12s %s\n", "scene", "round", "heap KB", "resident KB",
                    "result");
        for (int index = 0; index < engine.scenes().sceneCount(); ++index) {
            const std::string scene = engine.scenes().sceneAt(index)->name;
            const std::string script = roundScript(scripts, scene, bot);
            std::vector<long> heap;
            for (int round = 1; round <= rounds; ++round) {
                platform::Log::clearCapture();
                out.str("");
                const int code = runner.runText(script, "soak/" + scene + ".txt");
                heap.push_back(heapKilobytes());
                std::printf("%-16s %5d %12ld %12ld %s\n", scene.c_str(), round, heap.back(),
                            residentKilobytes(), code == 0 ? "played" : "FAILED");
                if (code != 0) {
                    std::cerr << out.str();
                    ++failures;
                }
            }
            // The first round fills caches (clips, templates, materials); from the second on,
            // what the game holds must stay put.
            long low = heap[1], high = heap[1];
            for (std::size_t r = 1; r < heap.size(); ++r) {
                low = std::min(low, heap[r]);
                high = std::max(high, heap[r]);
            }
            if (heap.back() - heap[1] > growthLimitKb) {
                std::printf("%s: the heap grew by %ld KB from round 2 to round %d\n", scene.c_str(),
                            heap.back() - heap[1], rounds);
                ++failures;
            } else {
                std::printf("%s: flat from round 2 on (%ld KB to %ld KB on the heap)\n",
                            scene.c_str(), low, high);
            }
        }
    }
    if (data == fs::path(folder)) {
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
