#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Engine.h"

namespace bench {

/// Makes a fresh folder under the system's temporary folder (mp-bench-WHAT-XXXXXX) and returns
/// its path; an empty path when none could be made. The caller removes it.
std::filesystem::path makeScratchFolder(const std::string& what);

/// A folder made by makeScratchFolder, removed with all it holds when this goes. The path is
/// empty when no folder could be made.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& what);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
};

/// Options for an engine over the game's own content folder with `data` as its data folder and
/// no log file. Quiets the log's echo and registers the engine's and the game's types first, so
/// the engine made from them can read the game's scenes.
platform::EngineOptions gameOptions(const std::filesystem::path& data);

/// A headless engine over the game's content (gameOptions) and a scratch data folder of its
/// own. No module is installed: each benchmark installs what it measures. When this goes, the
/// engine goes first, then the log's capture is cleared and the folder removed.
class GameEngine {
public:
    explicit GameEngine(const std::string& what);
    ~GameEngine();
    GameEngine(const GameEngine&) = delete;
    GameEngine& operator=(const GameEngine&) = delete;

    platform::Engine& operator*() { return *engine_; }
    platform::Engine* operator->() { return engine_.get(); }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

private:
    ScratchDir dir_;
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace bench
