#pragma once

#include <any>
#include <atomic>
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

/// The handle of a background scene load. `progress` climbs to 0.9 while the scene is prepared;
/// while activation is held back the load stops there and never reports done. Once allowed, the
/// scene replaces the current one at the end of the frame in which preparation is complete, and
/// the handle then reports done with progress 1. A load that fails reports `failed` instead.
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
    mutable std::mutex mutex_;
    std::string error_;
    std::unique_ptr<PreparedScene> scene_;
    std::thread worker_;
};

/// The build list, the current scene and the moves between scenes. A requested load takes effect
/// at the end of the frame; a scene that fails to build is refused with one message and the
/// current scene goes on.
class SceneManager {
public:
    using PrepareHook = std::function<bool(PreparedScene&, std::any& extra, std::string& error)>;

    SceneManager(Engine& engine, TemplateLibrary& templates);
    ~SceneManager();

    /// Reads the build list. Returns false with `error` set when the file is missing or broken.
    bool loadRegistry(const std::filesystem::path& file, std::string& error);
    /// The same from the list's text; scene files are found under `folder`.
    bool loadRegistryText(const std::string& shownFile, std::string_view text,
                          const std::filesystem::path& folder, std::string& error);
    int sceneCount() const { return static_cast<int>(scenes_.size()); }
    const SceneInfo* sceneAt(int buildIndex) const;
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

    /// Frame step 6: applies a requested load or a finished, allowed background load.
    void endOfFrame();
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
    int currentIndex_ = -1;
    std::string currentName_;
    std::vector<std::any> extras_;
};

}  // namespace platform
