#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/EngineModule.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Template.h"
#include "platform/core/Time.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace platform {

class Prefs;

struct EngineOptions {
    /// The content folder (scenes, templates, audio, registry.json).
    std::filesystem::path contentDir;
    /// The data folder for prefs, logs and the game's own files. Empty: nothing is stored, prefs
    /// live in memory for the run.
    std::filesystem::path dataDir;
    /// No window: nothing is drawn and sound goes to SDL's dummy driver.
    bool headless = true;
    /// Length of one step() without an argument, in real seconds.
    double frameStep = 1.0 / 60.0;
    /// Write engine lines to a log file in the data folder.
    bool logToFile = true;
};

/// The one engine of the process: time, objects, scenes, input, prefs and the modules that plug
/// into the frame. `step()` is the only place that orders a frame.
class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine; components and the game's few static entry points reach it here.
    static Engine& current();
    static Engine* tryCurrent();

    /// Runs one frame of `realDelta` seconds (the fixed frame step when omitted).
    void step();
    void step(double realDelta);
    /// Runs whole frames of the fixed frame step until `seconds` have passed.
    void runFor(double seconds);

    Time& time() { return time_; }
    World& world() { return world_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneManager& scenes() { return scenes_; }
    TemplateLibrary& templates() { return templates_; }
    Input& input() { return input_; }
    Prefs& prefs() { return *prefs_; }
    const EngineOptions& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return options_.dataDir; }
    const std::filesystem::path& contentDir() const { return options_.contentDir; }

    /// Calls the registered operation `operation` on every component of `target` that has one,
    /// with `argument` turned into what the operation takes. Returns how many received it; none
    /// is an error line in the log.
    int sendMessage(SceneObject& target, std::string_view operation, const Arg& argument = {});

    /// A copy of a template at a place in the world.
    SceneObject& instantiate(const Template& t, std::optional<glm::vec3> position = {},
                             std::optional<glm::quat> rotation = {}, SceneObject* parent = nullptr);
    /// The template `name`, or nullptr with a log line.
    std::shared_ptr<const Template> findTemplate(std::string_view name);

    /// A short message for the player ("Your progress was restored from ..."), shown by the
    /// interface for a few seconds over whatever scene runs. Every notice of the run stays
    /// listed in notices() for tests and play scripts.
    void postNotice(std::string text);
    const std::vector<std::string>& notices() const { return notices_; }
    /// The notices posted since the last call, oldest first; the interface takes them.
    std::vector<std::string> takeNewNotices();

    /// Asks the main loop to stop after this frame.
    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    /// Always false on a desktop; an Android build answers true.
    bool isAndroid() const { return false; }

    void addModule(std::unique_ptr<EngineModule> module);
    /// The module of type M, or nullptr. Components and queries ask for their module all the
    /// time (every ray asks for physics), so the answer is kept per type after the first look-up.
    template <class M>
    M* module() const {
        const std::size_t slot = moduleSlot<M>();
        if (slot < kModuleSlots && moduleCache_[slot].known.load(std::memory_order_acquire)) {
            return static_cast<M*>(moduleCache_[slot].module.load(std::memory_order_relaxed));
        }
        auto it = moduleIndex_.find(std::type_index(typeid(M)));
        EngineModule* found = it == moduleIndex_.end() ? nullptr : it->second;
        if (slot < kModuleSlots) {
            moduleCache_[slot].module.store(found, std::memory_order_relaxed);
            moduleCache_[slot].known.store(true, std::memory_order_release);
        }
        return static_cast<M*>(found);
    }
    const std::vector<EngineModule*>& modules() const { return moduleList_; }

private:
    static Engine* current_;

    // A small number for each module type asked for, the place of its answer in moduleCache_.
    static constexpr std::size_t kModuleSlots = 32;
    struct ModuleSlot {
        std::atomic<EngineModule*> module{nullptr};
        std::atomic<bool> known{false};
    };
    static std::size_t nextModuleSlot();
    template <class M>
    static std::size_t moduleSlot() {
        static const std::size_t slot = nextModuleSlot();
        return slot;
    }
    void forgetModuleLookups();

    EngineOptions options_;
    Time time_;
    Scheduler scheduler_;
    World world_;
    TemplateLibrary templates_;
    SceneManager scenes_;
    Input input_;
    std::unique_ptr<Prefs> prefs_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    std::vector<EngineModule*> moduleList_;
    std::unordered_map<std::type_index, EngineModule*> moduleIndex_;
    mutable std::array<ModuleSlot, kModuleSlots> moduleCache_;
    bool quitRequested_ = false;
    std::vector<std::string> notices_;
    std::size_t noticesTaken_ = 0;
};

/// The running engine, for components.
inline Engine& engine() {
    return Engine::current();
}

}  // namespace platform
