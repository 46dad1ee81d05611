#include "platform/core/Engine.h"

#include <cassert>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/system/HeapPolicy.h"

namespace platform {

Engine* Engine::current_ = nullptr;

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      scheduler_(time_),
      world_(time_, scheduler_),
      templates_(options_.contentDir / "templates"),
      scenes_(*this, templates_) {
    assert(current_ == nullptr && "one engine per process");
    current_ = this;
    applyHeapPolicy();
    if (!options_.dataDir.empty()) {
        if (options_.logToFile) {
            Log::openFile(options_.dataDir / "moto-pursuit.log");
        }
        std::string error;
        prefs_ = Prefs::open(options_.dataDir / "prefs.db", &error);
        if (!prefs_->startupNotice().empty()) {
            postNotice(prefs_->startupNotice());
        }
    }
    if (!prefs_) {
        prefs_ = Prefs::openInMemory();
    }
    std::filesystem::path registry = options_.contentDir / "registry.json";
    if (std::filesystem::exists(registry)) {
        std::string error;
        if (!scenes_.loadRegistry(registry, error)) {
            Log::error(error);
            scenes_.setRegistryError(error);
        }
    }
}

Engine::~Engine() {
    scenes_.joinAll();
    world_.clear();
    // A clean exit leaves a last-known-good copy of the progress behind.
    prefs_->backupOnExit();
    // Modules go in reverse order: later ones may stand on earlier ones.
    moduleList_.clear();
    moduleIndex_.clear();
    forgetModuleLookups();
    while (!modules_.empty()) {
        modules_.pop_back();
    }
    if (options_.logToFile && !options_.dataDir.empty()) {
        Log::closeFile();
    }
    current_ = nullptr;
}

Engine& Engine::current() {
    assert(current_ != nullptr && "no engine is running");
    return *current_;
}

Engine* Engine::tryCurrent() {
    return current_;
}

void Engine::step() {
    step(options_.frameStep);
}

void Engine::step(double realDelta) {
    if (!(realDelta >= 0) || !std::isfinite(realDelta)) {
        realDelta = 0;
    }
    // 1. Input: this frame's key and button changes, pointer and touches; interface presses.
    time_.beginFrame(realDelta);
    input_.beginFrame();
    for (EngineModule* m : moduleList_) {
        m->beginFrame(*this);
    }
    // 2. Physics at a fixed step of scaled time. A stalled machine drops steps rather than
    //    spiralling into ever longer frames.
    time_.capFixedBacklog(8);
    while (time_.takeFixedStep()) {
        time_.setInFixedStep(true);
        world_.runFixedUpdate();
        for (EngineModule* m : moduleList_) {
            m->fixedStep(*this);
        }
        time_.setInFixedStep(false);
    }
    // 3. Starts before updates, so every update sees started neighbours.
    world_.runStart();
    world_.runUpdate();
    // 4. Coroutines and delayed calls resume after the updates that may have armed them.
    scheduler_.runDue();
    for (EngineModule* m : moduleList_) {
        m->afterUpdate(*this);
    }
    // 5. Late updates see this frame's movement; then the immediate-mode pass and the waits for
    //    the end of the frame.
    world_.runLateUpdate();
    for (EngineModule* m : moduleList_) {
        m->gui(*this);
    }
    scheduler_.runEndOfFrame();
    // 6. Destroys and scene changes happen last, so nothing running this frame loses its
    //    neighbours half-way.
    world_.flushDestroys();
    scenes_.endOfFrame();
    for (EngineModule* m : moduleList_) {
        m->endFrame(*this);
    }
    // A frame that changed the progress (a won level, a purchase) ends with a fresh copy of it,
    // once for all of the frame's writes.
    prefs_->backupIfChanged();
    // 7. Draw.
    if (!options_.headless) {
        for (EngineModule* m : moduleList_) {
            m->render(*this);
        }
        for (EngineModule* m : moduleList_) {
            m->afterDrawing(*this);
        }
    }
}

void Engine::runFor(double seconds) {
    long frames = std::lround(seconds / options_.frameStep);
    for (long i = 0; i < frames; ++i) {
        step();
    }
}

int Engine::sendMessage(SceneObject& target, std::string_view operation, const Arg& argument) {
    std::vector<Handle> receivers;
    for (const auto& c : target.components()) {
        if (c->typeDesc().findOperation(operation) != nullptr) {
            receivers.push_back(c->handle());
        }
    }
    if (receivers.empty()) {
        Log::error("MESSAGE: \"" + std::string(operation) + "\" sent to \"" + target.path() +
                   "\" has no receiver");
        return 0;
    }
    int count = 0;
    for (Handle h : receivers) {
        auto* c = static_cast<Component*>(HandleTable::instance().resolve(h));
        if (c == nullptr) {
            continue;
        }
        const OperationDesc* op = c->typeDesc().findOperation(operation);
        Arg converted;
        std::string error;
        if (!convertArg(argument, op->param, converted, error)) {
            Log::error("MESSAGE: " + c->typeDesc().name() + "." + std::string(operation) +
                       " on \"" + target.path() + "\" " + error);
            continue;
        }
        World::guarded(*c, op->name.c_str(), [&] { op->call(*c, converted); });
        ++count;
    }
    return count;
}

SceneObject& Engine::instantiate(const Template& t, std::optional<glm::vec3> position,
                                 std::optional<glm::quat> rotation, SceneObject* parent) {
    return world_.instantiate(t.prototype(), position, rotation, parent);
}

std::shared_ptr<const Template> Engine::findTemplate(std::string_view name) {
    std::string error;
    auto t = templates_.get(name, error);
    if (!t) {
        Log::error("SCENE: " + error);
    }
    return t;
}

void Engine::postNotice(std::string text) {
    Log::info("NOTICE: " + text);
    notices_.push_back(std::move(text));
}

std::vector<std::string> Engine::takeNewNotices() {
    std::vector<std::string> fresh(notices_.begin() + static_cast<std::ptrdiff_t>(noticesTaken_),
                                   notices_.end());
    noticesTaken_ = notices_.size();
    return fresh;
}

void Engine::addModule(std::unique_ptr<EngineModule> module) {
    EngineModule* raw = module.get();
    moduleIndex_[std::type_index(typeid(*raw))] = raw;
    moduleList_.push_back(raw);
    modules_.push_back(std::move(module));
    forgetModuleLookups();  // a type asked for before it was added reads null no longer
}

std::size_t Engine::nextModuleSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Engine::forgetModuleLookups() {
    for (ModuleSlot& slot : moduleCache_) {
        slot.known.store(false, std::memory_order_release);
    }
}

}  // namespace platform
