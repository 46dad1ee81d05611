/*
 * Turns the command line into one run of the program and its exit code. The flags are parsed and
 * checked against each other first; then the help text, the analytics report, the progress
 * commands and a replay each return early from runApp, before its own engine is built. The other
 * runs open the data folder, build the engine, start the recorder, install the modules and hand
 * the frames to a script, a headless loop or a window. Later steps use the engine and the recorder
 * made before them, so their order has to stay.
 */
#include "app/App.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "app/GameTypes.h"
#include "app/ReplayCommand.h"
#include "app/ReportCommand.h"
#include "level/bot/LevelBot.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderModule.h"
#include "platform/replay/ReplayRecorder.h"
#include "platform/script/ScriptRunner.h"
#include "platform/store/DataFolder.h"
#include "platform/store/Prefs.h"
#include "platform/store/ProgressFile.h"
#include "platform/window/Window.h"
#include "platform/window/WindowRunner.h"

namespace game {
namespace {

// parseFlags reads the flags listed here and runApp returns the exit codes, so a flag or code
// changed there has to be changed in this text too. The missing-value and unknown-option messages
// point the player to this text.
constexpr const char* kUsage =
    "Usage: moto-pursuit [options]\n"
    "\n"
    "  --help              show this text and exit\n"
    "  --headless          run without a window (no drawing, silent sound)\n"
    "  --scene NAME        start in this scene (a name or a build index) instead of the first\n"
    "  --script FILE       run a play script and exit: 0 when every expect held, 1 otherwise\n"
    "  --data-dir DIR      keep progress, logs and the event log in DIR\n"
    "                      (default: $XDG_DATA_HOME/moto-pursuit)\n"
    "  --frames N          stop after N frames\n"
    "  --screenshot FILE   save a PNG of the last frame (with --frames) and exit\n"
    "  --autoplay          the level-playing bot plays the level of --scene: headless it\n"
    "                      prints one line and exits 0 when it won, 1 when it lost; in a\n"
    "                      window it plays on screen\n"
    "  --fullscreen        open the window full screen\n"
    "  --size WxH          window size in pixels (default 1280x720)\n"
    "  --quality Q         draw with quality auto, low, medium, high or ultra in this run\n"
    "                      (the settings screen's choice is kept as it is)\n"
    "  --content DIR       read scenes and assets from DIR (default: the game's content folder)\n"
    "  --export-progress FILE  write the saved progress (coins, levels, purchases, settings)\n"
    "                      to FILE as JSON and exit\n"
    "  --import-progress FILE  replace the saved progress with FILE's and exit; nothing\n"
    "                      changes unless every key and value in FILE is good\n"
    "  --report FILE       write the analytics report of the data folder to FILE, one HTML\n"
    "                      page, and exit (the data folder is only read)\n"
    "  --record FILE       record the run (window, headless or a script) as a replay file\n"
    "  --replay FILE       play a recorded run back from its recorded start; with --headless\n"
    "                      verify it: exit 0 when the state matches the recording's, 1 with\n"
    "                      the first frame and object that differ; in a window watch it:\n"
    "                      Space/P pause, 1-4 speed 0.5x/1x/2x/4x, . one frame while paused,\n"
    "                      C free camera (W A S D, Q E, Shift, mouse drag), Esc quit\n"
    "\n"
    "In the window F12 saves a screenshot and F11 the last two minutes as a replay, both\n"
    "into the data folder (replays/ for replays).\n"
    "\n"
    "Exit codes: 0 done (or every expect held, or the replay matched), 1 an expect failed or\n"
    "the replay differs, 2 a bad flag, file or script line, or nothing to show the game on (no\n"
    "display without --headless).\n";

// The bot's headless run: at most ten minutes of frames, and ten seconds to find a level.
constexpr long kAutoplayFrames = 60L * 600;
// Both limits count frames at 60 a second: 60 * 600 = 36000 frames for the whole run, and 60 * 10
// = 600 frames without a level in sight.
constexpr long kAutoplayGiveUpFrames = 60L * 10;

// What parseFlags found on the command line. An empty string means the flag was not given, which
// is why the text flags refuse an empty value.
struct Flags {
    bool help = false;
    bool headless = false;
    bool fullscreen = false;
    bool autoplay = false;
    std::string scene;
    std::string script;
    std::string dataDir;
    std::string screenshot;
    std::string content;
    std::string exportProgress;
    std::string importProgress;
    std::string report;
    std::string record;
    std::string replay;
    // -1 means no limit was asked for. 0 is a real request, so the checks use frames >= 0 to see
    // whether the flag was given.
    long frames = -1;
    // Stays empty without --quality, and runApp then sets no override.
    std::optional<int> quality;
    int width = 1280;
    int height = 720;
};

// The whole text has to be a number: from_chars stops at the first character it cannot use, so
// "10x" ends before the last character and fails. Empty text and a number too large for a long
// fail through the error code.
bool parseInt(std::string_view s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Returns an error line, or nothing when the flags are good.
std::optional<std::string> parseFlags(int argc, char** argv, Flags& f) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the argument after the flag and moves i past it, so the loop does not read the
        // value as a flag of its own. For `--scene 3` with i at 1 it returns "3" and leaves i at
        // 2. The next argument counts even when it starts with dashes; only the end of the command
        // line gives nothing.
        auto value = [&](const char* flag) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                return std::nullopt;
            }
            (void)flag;
            return std::string(argv[++i]);
        };
        auto missing = [&](std::string_view flag) {
            return "moto-pursuit: " + std::string(flag) + " needs a value (see --help)";
        };
        if (a == "--help" || a == "-h") {
            f.help = true;
        } else if (a == "--headless") {
            f.headless = true;
        } else if (a == "--fullscreen") {
            f.fullscreen = true;
        } else if (a == "--autoplay") {
            f.autoplay = true;
        } else if (a == "--scene" || a == "--script" || a == "--data-dir" || a == "--screenshot" ||
                   a == "--content" || a == "--export-progress" || a == "--import-progress") {
            // After value has moved i, the view still points at the flag's own text, so the error
            // line and the choice of the target below go by the flag and not by its value.
            auto v = value(argv[i]);
            if (!v || v->empty()) {
                return missing(a);
            }
            (a == "--scene"             ? f.scene
             : a == "--script"          ? f.script
             : a == "--data-dir"        ? f.dataDir
             : a == "--screenshot"      ? f.screenshot
             : a == "--export-progress" ? f.exportProgress
             : a == "--import-progress" ? f.importProgress
                                        : f.content) = *v;
        } else if (a == "--report") {
            auto v = value("--report");
            if (!v || v->empty()) {
                return missing(a);
            }
            f.report = *v;
        } else if (a == "--record" || a == "--replay") {
            auto v = value(argv[i]);
            if (!v || v->empty()) {
                return missing(a);
            }
            (a == "--record" ? f.record : f.replay) = *v;
        } else if (a == "--frames") {
            auto v = value("--frames");
            if (!v) {
                return missing(a);
            }
            // Zero is accepted, while -5 parses as a number and is refused by the second test.
            if (!parseInt(*v, f.frames) || f.frames < 0) {
                return "moto-pursuit: --frames needs a whole number of frames, got \"" + *v + "\"";
            }
        } else if (a == "--quality") {
            auto v = value("--quality");
            if (!v) {
                return missing(a);
            }
            // An unknown choice comes back empty and is refused at once, so a quality that is set
            // later on is one that parseChoice knows.
            f.quality = platform::QualitySettings::parseChoice(*v);
            if (!f.quality) {
                return "moto-pursuit: --quality needs one of " +
                       platform::QualitySettings::choiceNames() + ", got \"" +
                       platform::Log::printable(*v, platform::Log::kMaxQuotedBytes) + "\"";
            }
        } else if (a == "--size") {
            auto v = value("--size");
            if (!v) {
                return missing(a);
            }
            // The width and height in the flags keep their defaults of 1280 and 720 until a value
            // has parsed; on failure the reason in why becomes the error line.
            glm::ivec2 size;
            std::string why;
            if (!platform::parseWindowSize(*v, size, why)) {
                return "moto-pursuit: " + why;
            }
            f.width = size.x;
            f.height = size.y;
        } else {
            return "moto-pursuit: unknown option \"" +
                   platform::Log::printable(a, platform::Log::kMaxQuotedBytes) + "\" (see --help)";
        }
    }
    // From here on the flags are good one by one and their combinations are checked. The first
    // clash found is the one reported, and nothing has been opened or written yet.
    if (!f.report.empty() &&
        (!f.script.empty() || !f.scene.empty() || !f.screenshot.empty() || f.frames >= 0)) {
        return std::string(
            "moto-pursuit: --report only writes the report; drop --script, "
            "--scene, --frames and --screenshot");
    }
    // The content folder, data folder, window size, full screen and headless flags stay allowed,
    // because runApp hands them on to the replay.
    if (!f.replay.empty() && (!f.script.empty() || !f.scene.empty() || !f.record.empty() ||
                              !f.report.empty() || !f.screenshot.empty() || f.frames >= 0)) {
        return std::string(
            "moto-pursuit: --replay plays a recording from its own start; drop --script, "
            "--scene, --record, --report, --frames and --screenshot");
    }
    // The first report check does not look at --record, so `--report page.html --record run` gets
    // this far and is refused here.
    if (!f.record.empty() && !f.report.empty()) {
        return std::string("moto-pursuit: --report only writes the report; drop --record");
    }
    if (f.autoplay && (!f.script.empty() || !f.replay.empty() || !f.report.empty())) {
        // A script plays the bot with its own `autoplay` line; a replay and a report play
        // nothing new.
        return std::string(
            "moto-pursuit: --autoplay plays a level itself; drop --script, --replay and "
            "--report (a script says `autoplay SECONDS`)");
    }
    // A headless run only steps the engine, so it has no window to take the picture from.
    if (!f.screenshot.empty() && f.headless) {
        return std::string("moto-pursuit: --screenshot needs a window; drop --headless");
    }
    if (!f.screenshot.empty() && !f.script.empty()) {
        // Scripts run without a window, so there would be no frame to save.
        return std::string(
            "moto-pursuit: --screenshot cannot be used with --script (scripts run "
            "without a window); use --scene with --frames instead");
    }
    if (!f.exportProgress.empty() && !f.importProgress.empty()) {
        return std::string(
            "moto-pursuit: --export-progress and --import-progress go one at a "
            "time");
    }
    if ((!f.exportProgress.empty() || !f.importProgress.empty()) &&
        (!f.script.empty() || !f.scene.empty() || !f.screenshot.empty() || f.frames >= 0 ||
         !f.record.empty() || !f.replay.empty() || !f.report.empty())) {
        // The progress commands touch the store alone; a run asked for beside them would not
        // happen, and saying nothing about it would hide that.
        return std::string(
            "moto-pursuit: --export-progress and --import-progress only move the progress; "
            "drop --script, --scene, --frames, --screenshot, --record, --replay and --report");
    }
    // A screenshot run has to end to have a last frame. Without --frames the count goes from -1 to
    // 1, and an explicit 0 is raised to 1 as well; `--frames 30` stays 30.
    if (!f.screenshot.empty() && f.frames < 1) {
        f.frames = 1;
    }
    return std::nullopt;
}

// Where the scenes and assets are: a flag, then the folder beside an installed binary, then the
// source tree the binary was built from.
std::filesystem::path findContent(const std::string& flag) {
    // The flag's folder is returned unchecked and no other place is tried after it; runApp stops
    // the run when registry.json is not in it.
    if (!flag.empty()) {
        return flag;
    }
    // The environment variable comes second, ahead of the installed folders. Set but empty, it
    // counts as not set.
    if (const char* env = std::getenv("MP_CONTENT_DIR"); env && *env) {
        return env;
    }
    std::error_code ec;
    // With an error code the call does not throw: when the link cannot be read, the search falls
    // through to the source tree.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For a binary at /opt/bin/game these are /opt/bin/content, /opt/content and
        // /opt/share/moto-pursuit/content. The first one that holds registry.json wins.
        for (auto candidate : {exe.parent_path() / "content", exe.parent_path() / ".." / "content",
                               exe.parent_path() / ".." / "share" / "moto-pursuit" / "content"}) {
            if (std::filesystem::exists(candidate / "registry.json", ec)) {
                return candidate;
            }
        }
    }
    return std::filesystem::path(MP_SOURCE_DIR) / "content";
}

// --export-progress and --import-progress: the store alone, no scene, no window.
int progressCommand(const Flags& flags, const platform::DataFolder& data) {
    using platform::ProgressFile;
    const bool importing = !flags.importProgress.empty();
    ProgressFile::Values values;
    std::string error;
    // An import is checked whole before the store is even opened.
    if (importing && !ProgressFile::read(flags.importProgress, values, error)) {
        std::cerr << "moto-pursuit: cannot import: " << error << " (nothing was changed)\n";
        return 2;
    }
    std::unique_ptr<platform::Prefs> prefs = platform::Prefs::open(data.file("prefs.db"));
    // A store that is not persistent would forget an import when the program ends, so both
    // directions are refused here.
    if (!prefs->persistent()) {
        std::cerr << "moto-pursuit: the progress store in " << data.path().string()
                  << " cannot be used (see above)\n";
        return 2;
    }
    if (!importing) {
        // The same variable serves both directions: an import has filled it from the file by now,
        // an export fills it from the store here.
        values = prefs->all();
        if (!ProgressFile::write(flags.exportProgress, values, error)) {
            std::cerr << "moto-pursuit: cannot export: " << error << "\n";
            return 2;
        }
        std::cout << "moto-pursuit: exported " << values.size() << " values to "
                  << flags.exportProgress << "\n";
        return 0;
    }
    // The progress as it was stays in a backup copy, in case the import was a mistake.
    std::string backupError;
    prefs->backupNow(backupError);
    // The file has been read and checked by now, so what can still fail here is the store itself.
    // The success line is printed only after this has worked.
    if (!prefs->replaceAll(values, error)) {
        std::cerr << "moto-pursuit: cannot import: " << error << " (nothing was changed)\n";
        return 2;
    }
    prefs->backupNow(backupError);
    std::cout << "moto-pursuit: imported " << values.size() << " values from "
              << flags.importProgress << "\n";
    return 0;
}

}  // namespace

int runApp(int argc, char** argv) {
    // A file size limit (ulimit -f) must fail a write, not kill the game: the stores and logs
    // handle a refused write.
    std::signal(SIGXFSZ, SIG_IGN);
    Flags flags;
    // The whole command line is parsed before any flag is acted on, so a bad flag wins over
    // --help: `--help --bogus` prints the error and returns 2.
    if (auto error = parseFlags(argc, argv, flags)) {
        std::cerr << *error << "\n";
        return 2;
    }
    if (flags.help) {
        std::cout << kUsage;
        return 0;
    }
    // The report and the progress commands need no scenes or assets, so they run before the
    // content folder is looked for and work without one.
    if (!flags.report.empty()) {
        return runReportCommand(flags.dataDir, flags.report, std::cout, std::cerr);
    }
    if (!flags.exportProgress.empty() || !flags.importProgress.empty()) {
        std::string dataError;
        auto data = platform::DataFolder::open(flags.dataDir, &dataError);
        if (!data) {
            std::cerr << "moto-pursuit: " << dataError << "\n";
            return 2;
        }
        return progressCommand(flags, *data);
    }
    std::filesystem::path content = findContent(flags.content);
    // findContent knows an installed content folder by the same registry.json. Its flag,
    // environment and source tree answers come back untested, so this check covers them.
    if (!std::filesystem::exists(content / "registry.json")) {
        std::cerr << "moto-pursuit: no game content in " << content.string()
                  << " (registry.json is missing)\n";
        return 2;
    }
    // A folder or a missing file is refused here, before the engine exists; the text itself is
    // read further down.
    if (!flags.script.empty() && !std::filesystem::is_regular_file(flags.script)) {
        std::cerr << "moto-pursuit: cannot read the script " << flags.script << "\n";
        return 2;
    }
    // Also true for a replay in a window, since parseFlags does not let --replay and --script come
    // together.
    const bool windowPlay = !flags.headless && flags.script.empty();
    if (windowPlay && flags.frames < 0 && flags.screenshot.empty() &&
        !platform::Window::displayExpected()) {
        // Nobody would see the game: say so before anything starts (sound, SDL's probing). A
        // replay watched in a window is play too (it takes no --frames or --screenshot).
        std::cerr << "moto-pursuit: no display to show the game on (DISPLAY and WAYLAND_DISPLAY "
                     "are not set); run it in a desktop session, or use --headless\n";
        return 2;
    }
    // Unlike the play runs below, a replay goes on when the data folder cannot be opened: its path
    // is then left empty and no error is printed.
    if (!flags.replay.empty()) {
        auto data = platform::DataFolder::open(flags.dataDir, nullptr);
        ReplayCommandOptions replay;
        replay.file = flags.replay;
        replay.content = content;
        replay.headless = flags.headless;
        replay.windowSize = {flags.width, flags.height};
        replay.fullscreen = flags.fullscreen;
        replay.dataDir = data ? data->path() : std::filesystem::path();
        return runReplayCommand(replay, std::cout, std::cerr);
    }
    std::string dataError;
    auto data = platform::DataFolder::open(flags.dataDir, &dataError);
    if (!data) {
        // Playing on without a place to keep progress would lose it silently.
        std::cerr << "moto-pursuit: " << dataError << "\n";
        return 2;
    }
    if (flags.headless || !flags.script.empty()) {
        // The last argument 0 keeps a driver that is already set in the environment, so silence is
        // only the default for these runs.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }

    // Both sets of types are registered before the engine is built and before a scene is loaded,
    // for the whole program and not for one engine.
    platform::registerPlatformTypes();
    registerGameTypes();

    platform::EngineOptions options;
    options.contentDir = content;
    options.dataDir = data->path();
    // A script counts as headless even without the flag, and the code below tests this option and
    // not the flag for that reason.
    options.headless = flags.headless || !flags.script.empty();
    platform::Engine engine(options);
    // A broken scene list is refused before anything starts: the engine has logged its one line.
    if (!engine.scenes().registryError().empty()) {
        return 2;
    }
    // This check hands its reason back instead of logging it, unlike the registry check above, so
    // the line is logged here.
    std::string registryError;
    if (!engine.scenes().checkSceneFiles(registryError)) {
        platform::Log::error(registryError);
        return 2;
    }
    // A run without --scene starts with scene "0", and an empty list has no such scene to load.
    if (engine.scenes().sceneCount() == 0) {
        std::cerr << "moto-pursuit: the scene list " << (content / "registry.json").string()
                  << " is empty\n";
        return 2;
    }
    // A window run always records (into memory), so that F11 can save the last two minutes.
    // The recorder goes first, before any module, to see each frame's input before them.
    platform::ReplayRecorder* recorder = nullptr;
    // The script is read once, and the same text goes to the recorder and to the runner. The
    // recording therefore holds exactly what was run, even if the file changes meanwhile.
    std::string scriptText;
    if (!flags.script.empty()) {
        // With the same size limit as every other small data file.
        std::string why;
        if (!platform::TextFile::read(flags.script, flags.script,
                                      platform::TextFile::kMaxSmallBytes, scriptText, why)) {
            std::cerr << "moto-pursuit: cannot read the script: " << why << "\n";
            return 2;
        }
    }
    // A headless or script run without --record gets no recorder at all, so the pointer stays null
    // there.
    if (!flags.record.empty() || !options.headless) {
        platform::ReplayRecorder::Options rec;
        rec.file = flags.record;
        // Has to agree with what is loaded below: the scene of --scene, nothing for a script
        // without --scene, and "0" for other runs.
        rec.startScene = !flags.script.empty() || !flags.scene.empty() ? flags.scene : "0";
        rec.scripted = !flags.script.empty();
        rec.scriptName = flags.script;
        rec.scriptText = scriptText;
        std::string error;
        recorder = platform::ReplayRecorder::start(engine, rec, error);
        // The failure ends the run only when the player asked for a recording file.
        if (recorder == nullptr && !flags.record.empty()) {
            std::cerr << "moto-pursuit: " << error << "\n";
            return 2;
        }
        if (recorder == nullptr) {
            // Only F11 needs it; the game itself plays on.
            platform::Log::warning("REPLAY: this run is not recorded: " + error);
        }
    }
    // The way out for a run that has played: it passes the result on, but a recording that cannot
    // be finished turns it into 2. The recorder is not null when --record is given, because a
    // failed start has already returned by then.
    auto endRecording = [&](int result) {
        std::string error;
        if (!flags.record.empty() && !recorder->finish(error)) {
            std::cerr << "moto-pursuit: " << error << "\n";
            return 2;
        }
        return result;
    };
    // The modules come after the recorder and before the first scene is loaded or the first frame
    // is stepped.
    platform::installPlatformModules(engine);
    installGameModules(engine);

    if (!flags.script.empty()) {
        // Both sets of commands are installed before runText reads the script's lines. Its result
        // becomes the exit code through endRecording.
        platform::ScriptRunner runner(engine, std::cout);
        platform::installScriptCommands(engine, runner);
        installGameScriptCommands(engine, runner, std::cout);
        // Without --scene nothing is loaded here, and the script begins with whatever its own
        // lines do.
        if (!flags.scene.empty()) {
            std::string error;
            if (!engine.scenes().loadNow(flags.scene, error)) {
                std::cerr << "moto-pursuit: " << error << "\n";
                return 2;
            }
        }
        return endRecording(runner.runText(scriptText, flags.script));
    }

    // The default is build index 0, the first scene of the list, and matches the start scene given
    // to the recorder.
    std::string start = flags.scene.empty() ? "0" : flags.scene;
    std::string error;
    if (!engine.scenes().loadNow(start, error)) {
        std::cerr << "moto-pursuit: " << error << "\n";
        return 2;
    }
    // Lives outside the branches below because the window's callback refers to it until runWindow
    // returns. It is declared after the engine, so it is destroyed before the engine it works on.
    std::optional<LevelBot> bot;
    if (flags.autoplay) {
        bot.emplace(engine);
        // A non-empty MP_BOT_TRACE sends the bot's trace to the error stream, which keeps the
        // summary line on standard output apart.
        if (const char* trace = std::getenv("MP_BOT_TRACE"); trace != nullptr && *trace) {
            bot->setTrace(&std::cerr);
        }
    }
    if (options.headless) {
        if (bot) {
            // Until the level is won or lost; at most ten minutes of play unless --frames says.
            const long limit = flags.frames >= 0 ? flags.frames : kAutoplayFrames;
            // The bot acts before each step, so its input is there for the frame that follows. Its
            // result is looked at in between, and no further frame is stepped once the level is
            // decided.
            for (long frame = 0; frame < limit && !engine.quitRequested(); ++frame) {
                bot->beforeFrame();
                if (bot->result() != LevelBot::Result::playing ||
                    (!bot->sawLevel() && frame >= kAutoplayGiveUpFrames)) {
                    break;
                }
                engine.step();
            }
            std::cout << bot->summary() << "\n";
            // Only a win gives 0. A loss, the frame limit, a quit or a run that found no level
            // gives 1.
            return endRecording(bot->result() == LevelBot::Result::won ? 0 : 1);
        }
        // Without --frames the loop runs until something asks the engine to quit. `--frames 3`
        // steps three times at most, and `--frames 0` not at all.
        for (long frame = 0; flags.frames < 0 || frame < flags.frames; ++frame) {
            engine.step();
            if (engine.quitRequested()) {
                break;
            }
        }
        return endRecording(0);
    }
    platform::WindowOptions window;
    window.size = {flags.width, flags.height};
    window.fullscreen = flags.fullscreen;
    window.screenshotPath = flags.screenshot;
    // The window counts frames in an int, so a larger long is cut to INT_MAX instead of wrapping
    // round; -1 stays the sign for no limit.
    window.frames = flags.frames < 0 ? -1 : static_cast<int>(std::min<long>(flags.frames, INT_MAX));
    // Open-ended play needs someone to see it; --frames and --screenshot draw offscreen.
    window.requireDisplay = flags.frames < 0 && flags.screenshot.empty();
    window.recorder = recorder;
    // The render module is added here so that the override is in place before runWindow starts.
    // Headless runs have returned by now, so --quality does not touch them.
    if (flags.quality) {
        engine.addModule(std::make_unique<platform::RenderModule>(engine));
        engine.module<platform::RenderModule>()->setQualityOverride(flags.quality);
    }
    if (bot) {
        // Does for the window what the headless loop does by hand: the bot gets its turn before
        // the frame. The window run does not stop on the bot's result here.
        window.beforeFrame = [&bot] { bot->beforeFrame(); };
    }
    // The window's own result is the exit code, unless the recording cannot be finished.
    return endRecording(platform::runWindow(engine, window));
}

}  // namespace game
