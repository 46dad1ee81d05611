#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/SceneObject.h"

namespace platform {

class Engine;
class TemplateLibrary;

/// One scene of the build list (content/registry.json).
struct SceneInfo {
    std::string name;
    /// Further names the scene answers to, exactly as written ("levelSelection").
    std::vector<std::string> aliases;
    std::filesystem::path file;  // absolute
    std::string shownFile;       // as messages name it: "content/scenes/level1.json"
};

/// A scene read, parsed and built, waiting to replace the current one.
struct PreparedScene {
    int buildIndex = -1;
    std::string name;
    std::vector<std::unique_ptr<SceneObject>> roots;
    /// What preparation hooks made for the scene (a baked navigation mesh...), by hook.
    std::vector<std::any> extras;
};

/// What a background load shows the game, settled once a frame at its end: how far it has got
/// and whether its preparation is complete or failed. `serial` counts loads from 1 in the order
/// they were asked for.
struct BackgroundLoadView {
    std::uint64_t serial = 0;
    float progress = 0;
    bool prepared = false;
    bool failed = false;
};

/// The handle of a background scene load. `progress` climbs to 0.9 while the scene is prepared;
/// while activation is held back the load stops there and never reports done. Once allowed, the
/// scene replaces the current one at the end of the frame in which preparation is complete, and
/// the handle then reports done with progress 1. A load that fails reports `failed` instead.
/// In a headless run the frame that starts a load waits for its preparation at its end, so the
/// load is ready in the same frame on every run (frames there do not follow the clock).
/// Progress and failure change only at the end of a frame (never in the middle of one), and a
/// filter (see SceneManager::setBackgroundLoadFilter) may settle what they show, so a window
/// run's load, which follows the clock, can be replayed at the frames it had.
class AsyncOperation {
public:
    float progress() const { return progress_.load(); }
    bool isDone() const { return done_.load(); }
    bool allowActivation() const { return allow_.load(); }
    void setAllowActivation(bool allow) { allow_.store(allow); }
    bool failed() const { return failed_.load(); }
    std::string error() const;
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    int buildIndex_ = -1;
    std::atomic<float> progress_{0};
    std::atomic<bool> done_{false};
    std::atomic<bool> allow_{true};
    std::atomic<bool> failed_{false};
    std::atomic<bool> prepared_{false};
    // What the worker has got to; shown to the game at the end of a frame.
    std::atomic<float> workerProgress_{0};
    std::atomic<bool> workerPrepared_{false};
    std::atomic<bool> workerFailed_{false};
    std::uint64_t serial_ = 0;
    mutable std::mutex mutex_;
    std::string error_;
    std::unique_ptr<PreparedScene> scene_;
    std::thread worker_;
};

/// The build list, the current scene and the moves between scenes. A requested load takes effect
/// at the end of the frame; a scene that fails to build is refused with one message and the
/// current scene goes on.
///
/// Names are exact, letter case included: "level1" (a level position) and "Level1" (a bonus
/// level) are two scenes. A scene that is also reached under another spelling lists it among
/// its `aliases` in the registry (the main menu's "levelSelection" is an alias of
/// "LevelSelection"), so a name never lands on a scene by a guess. Look-ups try the names
/// first, then the aliases; a digit-only name is a build index.
class SceneManager {
public:
    using PrepareHook = std::function<bool(PreparedScene&, std::any& extra, std::string& error)>;

    SceneManager(Engine& engine, TemplateLibrary& templates);
    ~SceneManager();

    /// Reads the build list. Returns false with `error` set (one line, the current list kept)
    /// when the file is missing or broken: bad JSON (with line and column), an entry without a
    /// name, a name made of digits only (it would read as a build index), a name or alias given
    /// twice, a file outside the content folder, or a `buildIndex` pin that is out of range or
    /// does not match the entry's place in the list. Each entry is a name, or
    /// {"name", "file"?, "buildIndex"?, "aliases"?: [...]}.
    bool loadRegistry(const std::filesystem::path& file, std::string& error);
    /// The same from the list's text; scene files are found under `folder`.
    bool loadRegistryText(const std::string& shownFile, std::string_view text,
                          const std::filesystem::path& folder, std::string& error);
    /// The error of the registry read when the engine started; empty when it was good.
    const std::string& registryError() const { return registryError_; }
    void setRegistryError(std::string error) { registryError_ = std::move(error); }
    /// Whether every scene file of the list exists. False with `error` naming the first scene
    /// whose file is missing (a start-up check: a list that points nowhere is broken).
    bool checkSceneFiles(std::string& error) const;
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    const SceneInfo* sceneAt(int buildIndex) const;
    /// The build index of the scene with that name or alias; -1 when there is none.
    int buildIndexOf(std::string_view name) const;

    /// Requests a load by build index or by name; it happens at the end of this frame.
    void loadScene(int buildIndex);
    void loadScene(std::string_view name);
    /// Starts preparing a scene on a worker thread.
    std::shared_ptr<AsyncOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);

    /// Build index of the current scene; -1 for a scene outside the build list or none.
    int currentBuildIndex() const { return currentIndex_; }
    const std::string& currentName() const { return currentName_; }
    /// Whether a load is requested for the end of this frame.
    bool loadPending() const { return pending_.has_value(); }

    /// Replaces the current scene now, between frames (tests, tools). Returns false with `error`
    /// set, and the current scene untouched, when the scene cannot be built.
    bool loadNow(std::string_view nameOrIndex, std::string& error);
    /// Loads a scene file outside the build list (fixture scenes), now.
    bool loadFileNow(const std::filesystem::path& file, std::string& error);

    /// Runs on the preparing thread after the scene is built, in the order added. What a hook
    /// leaves in `extra` is kept with the scene once it is live (see currentExtras).
    void addPrepareHook(PrepareHook hook) { hooks_.push_back(std::move(hook)); }
    std::vector<std::any>& currentExtras() { return extras_; }
    /// Sees, and may change, what each background load shows at the end of every frame, before
    /// it is acted on: a recording notes it, a replay shows what the recording showed (a load
    /// the recording saw prepared is waited for), so a ride with a loading screen replays the
    /// same whatever the worker's speed. Empty: loads show what the worker has got to.
    using BackgroundLoadFilter = std::function<void(BackgroundLoadView& view)>;
    void setBackgroundLoadFilter(BackgroundLoadFilter filter) { loadFilter_ = std::move(filter); }

    /// Frame step 6: applies a requested load or a finished, allowed background load.
    void endOfFrame();
    /// Frames after a scene has replaced another until the heap's free pages are handed back
    /// (releaseFreePages): by then the modules have let go of what the last scene left them
    /// (the sound of its voices, its clips), and the load itself is not held up by it.
    static constexpr int kTidyAfterFrames = 32;
    /// Waits for every background load to stop (engine shutdown).
    void joinAll();

private:
    struct Request {
        int buildIndex;
        std::string name;
    };

    std::optional<Request> resolve(std::string_view nameOrIndex, std::string& error) const;
    bool prepare(int buildIndex, const std::string& name, const std::filesystem::path& file,
                 const std::string& shownFile, PreparedScene& out, std::string& error,
                 AsyncOperation* progress);
    void activate(std::unique_ptr<PreparedScene> scene);

    Engine& engine_;
    TemplateLibrary& templates_;
    std::vector<SceneInfo> scenes_;
    std::vector<PrepareHook> hooks_;
    std::optional<Request> pending_;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
    BackgroundLoadFilter loadFilter_;
    std::uint64_t loadSerial_ = 0;
    int currentIndex_ = -1;
    int framesToTidy_ = 0;
    std::string currentName_;
    std::vector<std::any> extras_;
    std::string registryError_;
};

}  // namespace platform
