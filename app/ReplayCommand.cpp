/*
 * Replays a recorded run on a fresh engine and reports whether it went the same way. The recording
 * is read and admitted first, then a temporary data folder, the engine and the player are set up,
 * and the recorded state is restored before any module is installed. Script commands and the
 * window follow where needed, and only then is the start loaded and the run played. The player's
 * verdict comes from finish(), and the exit code depends on whether there was a window.
 */
#include "app/ReplayCommand.h"

#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/GameTypes.h"
#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/replay/ReplayFile.h"
#include "platform/replay/ReplayPlayer.h"
#include "platform/replay/ReplayVerifier.h"
#include "platform/script/ScriptRunner.h"
#include "platform/window/ReplayWindow.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The replay's own data folder: the recorded prefs go in, and whatever the game writes while it
// replays (event log, analytics, navigation cache) stays out of the player's folder. Removed
// when the replay ends.
class ThrowawayFolder {
public:
    ThrowawayFolder() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) {
            base = "/tmp";
        }
        // mkdtemp replaces the X's in place, so it needs a writable string. When it fails, path_
        // stays empty, which the caller tests and the destructor respects.
        std::string pattern = (base / "moto-pursuit-replay-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) {
            path_ = made;
        }
    }
    ~ThrowawayFolder() {
        if (!path_.empty()) {
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    // A copy would delete the folder while the other object still uses it.
    ThrowawayFolder(const ThrowawayFolder&) = delete;
    ThrowawayFolder& operator=(const ThrowawayFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Output that goes nowhere: a replayed script's own expectations are not what is judged.
class NullBuffer final : public std::streambuf {
protected:
    // Returning the character tells the stream it was written. No buffer is set, so each character
    // arrives here and is dropped.
    int overflow(int c) override { return c; }
};

}  // namespace

int runReplayCommand(const ReplayCommandOptions& options, std::ostream& out, std::ostream& err) {
    const std::string shown = options.file.string();
    platform::ReplayFile file;
    std::string error;
    if (!platform::ReplayFile::read(options.file, file, error)) {
        err << "replay: " << error << "\n";
        return 2;
    }
    if (!platform::ReplayPlayer::admit(file, options.content, error)) {
        err << "replay: " << shown << " is refused: " << error << "\n";
        return 2;
    }
    // Declared before the engine so that it is destroyed after it: the folder still exists while
    // the engine shuts down.
    ThrowawayFolder data;
    if (data.path().empty()) {
        err << "replay: cannot make a temporary folder to replay in\n";
        return 2;
    }
    if (options.headless || file.header.scripted) {
        // The final 0 leaves a driver already set in the environment as it is.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    platform::registerPlatformTypes();
    registerGameTypes();

    // The same engine as the recorded run: the same modules in the same order.
    platform::EngineOptions engineOptions;
    engineOptions.contentDir = options.content;
    engineOptions.dataDir = data.path();
    engineOptions.headless = options.headless;
    engineOptions.frameStep = file.header.frameStep;
    engineOptions.logToFile = false;
    platform::Engine engine(engineOptions);
    platform::ReplayPlayer player(engine, file, options.headless);
    if (!player.restore(error)) {
        err << "replay: " << shown << " cannot be replayed: " << error << "\n";
        return 2;
    }
    platform::installPlatformModules(engine);
    installGameModules(engine);
    // The buffer and stream are declared before the runner, which is given the stream, so they
    // outlive it.
    NullBuffer nowhere;
    std::ostream quiet(&nowhere);
    std::unique_ptr<platform::ScriptRunner> runner;
    if (file.header.scripted) {
        runner = std::make_unique<platform::ScriptRunner>(engine, quiet);
        platform::installScriptCommands(engine, *runner);
        installGameScriptCommands(engine, *runner, quiet);
    }
    platform::ReplayWindow* window = nullptr;
    if (!options.headless) {
        platform::ReplayWindow::Options w;
        w.size = options.windowSize;
        w.fullscreen = options.fullscreen;
        w.watchFrom = file.end.watchFrom;
        w.frames = file.end.frames;
        // Screenshots go to the player's folder because the throwaway one is deleted when this
        // function returns.
        w.screenshotDir = options.dataDir;
        w.name = options.file.filename().string();
        platform::ReplayVerifier* verifier = &player.verifier();
        w.frame = [verifier] { return verifier->frame(); };
        window = platform::ReplayWindow::open(engine, w, error);
        if (window == nullptr) {
            err << "replay: " << error << "\n";
            return 2;
        }
    }
    if (!player.loadStart(error)) {
        err << "replay: " << shown << " cannot be replayed: " << error << "\n";
        return 2;
    }
    if (runner) {
        player.runScript(*runner);
    } else {
        player.playFrames();
    }
    // Closing the window early cuts the replay short, so a difference found then is not reported
    // and no last frame is held.
    const bool closedEarly = window != nullptr && window->closed();
    std::optional<std::string> difference = player.finish();
    // Watching ends with 0 even when a difference was printed; only a headless run turns one into
    // exit code 1.
    if (window != nullptr) {
        if (difference && !closedEarly) {
            err << "replay: " << *difference << "\n";
        }
        if (!closedEarly) {
            window->holdLastFrame(engine);
        }
        return 0;
    }
    if (difference) {
        err << "replay: " << *difference << "\n";
        return 1;
    }
    out << "replay: " << shown << " matches: " << file.end.frames
        << " frames, the same state at every checkpoint and at the end\n";
    return 0;
}

}  // namespace game
