// Plays the game for a long while in one process, the way a long session on a phone would, and
// checks that memory stays flat. Under the sanitizer build (`make soak`) any memory error,
// undefined behaviour or leak also stops it. Two parts, both by default:
//
// scenes: every scene of the build list but the level scenes, for several rounds each. A round
// is a play script: tools/soak/scenes/<scene>.txt when there is one (it loads the scene
// itself); otherwise the scene loaded afresh and handed to the level-playing bot (`autoplay`),
// which gives up on a scene without a level after ten seconds of frames. The heap must stay
// put from the second round on.
//
// levels: the twenty levels of the four missions in a row, played by the bot, for several
// rounds. Each level starts as the game starts it: after a won level the success panel's Next
// (which moves the level and mission on), after a lost one the level selection's choice; then
// the cut-scene, skipped, and its background load of level scene K (the level's position in
// its mission). Memory is read when the level scene is in, before the bot plays: what the last
// level left behind. The first five levels warm up: each city's first visit adds its models
// and templates to the caches that the later cities share, fills the budget of short sounds
// kept between scenes, and with a fresh data folder bakes its navigation mesh into the cache
// (level 3, the first visit of the third city, holds some 3 MB more than level 2 for that).
// From the sixth on, no level may pass the most seen before by more than --level-growth-kb,
// and the last five levels (the last time round the five scenes) may hold at most that much
// more than the sixth to tenth. The resident memory may never pass --max-resident-mb. The
// sanitizer build reads the heap instead: its shadow memory and quarantine make resident
// memory meaningless there.
//
//   mp-soak [--rounds N] [--only scenes|levels] [--content DIR] [--data-dir DIR]
//           [--growth-kb KB] [--level-growth-kb KB] [--max-resident-mb MB]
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

#include <algorithm>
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

constexpr int kMissions = 4;
constexpr int kLevelsPerMission = 5;
constexpr int kLevels = kMissions * kLevelsPerMission;
// Seconds of frames the bot gets for a level: more than the longest time limit.
constexpr int kLevelSeconds = 300;

// Bytes the program holds on the heap now. Under AddressSanitizer its own count, which leaves
// out freed memory still held in quarantine (resident memory would grow with that until the
// quarantine is full); otherwise the C library's, with the large blocks it maps on their own.
long heapKilobytes() {
#if MP_ASAN
    return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long>((m.uordblks + m.hblkhd) / 1024);
#endif
}

long residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The most resident memory the process has had (VmHWM), in kilobytes.
long peakResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

// A level scene of the build list: "level" and its position in a mission.
bool isLevelScene(const std::string& scene) {
    return scene.size() == 6 && scene.rfind("level", 0) == 0 && scene[5] >= '1' &&
           scene[5] < '1' + kLevelsPerMission;
}

std::string sceneRoundScript(const fs::path& scripts, const std::string& scene, bool bot) {
    std::ifstream own(scripts / (scene + ".txt"));
    std::stringstream text;
    if (own) {
        text << own.rdbuf();  // it loads the scene itself, after setting what it needs
        return text.str();
    }
    text << "scene " << scene << "\n"
         << (bot ? "autoplay " + std::to_string(kLevelSeconds) + "\n" : "wait 10\n");
    return text.str();
}

// How global level `level` (1 to 20) is entered: Next after a won level; otherwise the level
// selection's choice, its number and its mission set as a level control sets them. Then the
// cut-scene, skipped, until level scene K is in.
std::string enterLevelScript(int level, bool afterWin) {
    const int position = (level - 1) % kLevelsPerMission + 1;
    std::ostringstream s;
    if (afterWin) {
        s << "press Canvas/Success/Next\n";
    } else {
        s << "set-static LevelSelection.LevelSelect " << level << "\n"
          << "set-static MissionSelection.MissionSelect " << (level - 1) / kLevelsPerMission + 1
          << "\n"
          << "scene AnimationScene\n";
    }
    s << "expect scene AnimationScene\n"
      << "press Canvas/Letterbox/Bottom/Skip\n"
      << "wait 1\n"
      << "expect scene level" << position << "\n";
    return s.str();
}

// The bot's summary line in what a script printed ("autoplay: level1 won in 48 s ..."), or
// empty.
std::string botLine(const std::string& output) {
    const std::size_t at = output.rfind("autoplay: ");
    if (at == std::string::npos) {
        return "";
    }
    return output.substr(at, output.find('\n', at) - at);
}

struct Limits {
    long growthKb = 256;
    long levelGrowthKb = 2048;
    long maxResidentKb = 150 * 1024;
};

class Soak {
public:
    Soak(platform::Engine& engine, const Limits& limits)
        : engine_(engine), runner_(engine, out_), limits_(limits) {
        platform::installScriptCommands(engine, runner_);
        game::installGameScriptCommands(engine, runner_, out_);
    }

    bool hasBot() const { return runner_.hasCommand("autoplay"); }
    int failures() const { return failures_; }

    void scenes(int rounds) {
        const fs::path scripts = fs::path(MP_SOURCE_DIR) / "tools" / "soak" / "scenes";
        std::printf("%-16s %5s %12s %12s %s\n", "scene", "round", "heap KB", "resident KB",
                    "result");
        for (int index = 0; index < engine_.scenes().sceneCount(); ++index) {
            const std::string scene = engine_.scenes().sceneAt(index)->name;
            if (isLevelScene(scene)) {
                continue;  // the level row plays them, each as the game enters it
            }
            const std::string script = sceneRoundScript(scripts, scene, hasBot());
            std::vector<long> heap;
            for (int round = 1; round <= rounds; ++round) {
                const int code = run(script, "soak/" + scene + ".txt");
                heap.push_back(heapKilobytes());
                std::printf("%-16s %5d %12ld %12ld %s\n", scene.c_str(), round, heap.back(),
                            residentKilobytes(), code == 0 ? "played" : "FAILED");
            }
            // The first round fills caches (clips, templates, materials); from the second on,
            // what the game holds must stay put.
            const long low = *std::min_element(heap.begin() + 1, heap.end());
            const long high = *std::max_element(heap.begin() + 1, heap.end());
            if (heap.back() - heap[1] > limits_.growthKb) {
                std::printf("%s: the heap grew by %ld KB from round 2 to round %d\n", scene.c_str(),
                            heap.back() - heap[1], rounds);
                ++failures_;
            } else {
                std::printf("%s: flat from round 2 on (%ld KB to %ld KB on the heap)\n",
                            scene.c_str(), low, high);
            }
        }
    }

    void levels(int rounds) {
        std::printf("%5s %5s %-7s %12s %12s  %s\n", "round", "level", "scene", "heap KB",
                    "resident KB", "bot");
        // The memory watched when each level's scene was in, in the order played.
        std::vector<long> memory;
        std::vector<std::string> names;
        bool won = false;
        for (int round = 1; round <= rounds; ++round) {
            for (int level = 1; level <= kLevels; ++level) {
                // After the last level the row starts again from the level selection.
                const bool afterWin = won && level > 1;
                const std::string name = "soak/level-" + std::to_string(level) + ".txt";
                won = false;
                const int entered = run(enterLevelScript(level, afterWin), name);
                const long heap = heapKilobytes();
                const long resident = residentKilobytes();
                memory.push_back(MP_ASAN ? heap : resident);
                names.push_back("round " + std::to_string(round) + " level " +
                                std::to_string(level));
                std::string bot = "FAILED to enter the level";
                if (entered == 0) {
                    const int played =
                        run("autoplay " + std::to_string(kLevelSeconds) + "\n", name);
                    bot = played == 0 ? botLine(out_.str()) : "FAILED";
                    won = played == 0 && bot.find(" won ") != std::string::npos;
                    if (bot.find("has no level to play") != std::string::npos) {
                        ++failures_;
                    }
                }
                std::printf("%5d %5d level%-2d %12ld %12ld  %s\n", round, level,
                            (level - 1) % kLevelsPerMission + 1, heap, resident, bot.c_str());
                std::fflush(stdout);
            }
        }
        checkLevelMemory(memory, names);
    }

private:
    void checkLevelMemory(const std::vector<long>& memory, const std::vector<std::string>& names) {
        const char* what = MP_ASAN ? "heap" : "resident memory";
        const std::size_t warm = kLevelsPerMission;
        long worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t i = warm; i < memory.size(); ++i) {
            const long before = *std::max_element(memory.begin(), memory.begin() + long(i));
            if (i == warm || memory[i] - before > worst) {
                worst = memory[i] - before;
                worstAt = i;
            }
        }
        if (memory.size() > warm) {
            const bool grew = worst > limits_.levelGrowthKb;
            std::printf(
                "levels: %s from the sixth level on: %ld KB to %ld KB of %s, at most %ld "
                "KB over the most before (at %s; the limit is %ld KB)\n",
                grew ? "GREW" : "flat",
                *std::min_element(memory.begin() + long(warm), memory.end()),
                *std::max_element(memory.begin() + long(warm), memory.end()), what, worst,
                names[worstAt].c_str(), limits_.levelGrowthKb);
            failures_ += grew ? 1 : 0;
        }
        if (memory.size() >= 3 * warm) {
            const long last = *std::max_element(memory.end() - long(warm), memory.end());
            const long second =
                *std::max_element(memory.begin() + long(warm), memory.begin() + long(2 * warm));
            const bool grew = last - second > limits_.levelGrowthKb;
            std::printf(
                "levels: %s: the last five levels held %ld KB more %s than the sixth to "
                "tenth (the limit is %ld KB)\n",
                grew ? "GREW" : "flat", last - second, what, limits_.levelGrowthKb);
            failures_ += grew ? 1 : 0;
        }
        if (!MP_ASAN) {
            const long peak = peakResidentKilobytes();
            const bool over = peak > limits_.maxResidentKb;
            std::printf("levels: %s: at most %ld KB resident at any time (the limit is %ld KB)\n",
                        over ? "OVER" : "within", peak, limits_.maxResidentKb);
            failures_ += over ? 1 : 0;
        }
    }

    int run(const std::string& script, const std::string& name) {
        platform::Log::clearCapture();
        out_.str("");
        const int code = runner_.runText(script, name);
        if (code != 0) {
            std::cerr << out_.str();
            ++failures_;
        }
        return code;
    }

    platform::Engine& engine_;
    std::ostringstream out_;
    platform::ScriptRunner runner_;
    Limits limits_;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5;
    fs::path content = fs::path(MP_SOURCE_DIR) / "content";
    fs::path data;
    std::string only;
    Limits limits;
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "mp-soak: " << flag << " needs a value\n";
            return 2;
        }
        const char* value = argv[i + 1];
        if (flag == "--rounds") {
            rounds = std::atoi(value);
        } else if (flag == "--only") {
            only = value;
        } else if (flag == "--content") {
            content = value;
        } else if (flag == "--data-dir") {
            data = value;
        } else if (flag == "--growth-kb") {
            limits.growthKb = std::atol(value);
        } else if (flag == "--level-growth-kb") {
            limits.levelGrowthKb = std::atol(value);
        } else if (flag == "--max-resident-mb") {
            limits.maxResidentKb = std::atol(value) * 1024;
        } else {
            std::cerr << "mp-soak: unknown option " << flag << "\n";
            return 2;
        }
    }
    if (!only.empty() && only != "scenes" && only != "levels") {
        std::cerr << "mp-soak: --only takes scenes or levels\n";
        return 2;
    }
    const bool scenes = only != "levels";
    const bool levels = only != "scenes";
    if (rounds < (scenes ? 2 : 1)) {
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
        if (engine.scenes().sceneCount() == 0) {
            std::cerr << "mp-soak: no scenes in " << content.string() << "\n";
            return 2;
        }
        Soak soak(engine, limits);
        if (levels && !soak.hasBot()) {
            std::cerr << "mp-soak: the levels need the level-playing bot (autoplay)\n";
            return 2;
        }
        if (scenes) {
            soak.scenes(rounds);
        }
        if (levels) {
            soak.levels(rounds);
        }
        failures = soak.failures();
    }
    if (data == fs::path(folder)) {
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    std::printf("%d passed, %d failed\n", failures == 0 ? 1 : 0, failures == 0 ? 0 : 1);
    return failures == 0 ? 0 : 1;
}
