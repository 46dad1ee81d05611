#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace platform {

class Gui;
class Scheduler;
class Time;

/// Every live scene object, and the lifecycle calls that go with being live. Objects that survive
/// scene loads come first, oldest first, then the scene's objects in load order; look-ups walk
/// them in that order.
class World {
public:
    World(Time& time, Scheduler& scheduler);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// A new, active, empty root object.
    SceneObject& createObject(std::string name);
    /// Makes a detached tree a root of this world; its active objects wake at once.
    SceneObject& adopt(std::unique_ptr<SceneObject> root);
    /// Makes a prepared scene live: all roots join first, then every active object wakes, in
    /// load order, so that look-ups in awake() see the whole scene.
    void adoptScene(std::vector<std::unique_ptr<SceneObject>> roots);
    /// Copies `original` (a live object or a template's prototype) with its components and
    /// fields; references inside the copied tree point at the copy.
    SceneObject& instantiate(const SceneObject& original, std::optional<glm::vec3> position = {},
                             std::optional<glm::quat> rotation = {}, SceneObject* parent = nullptr);

    /// Removes `object` and its children at the end of this frame, or after `delay` scaled
    /// seconds.
    void destroy(SceneObject& object, double delay = 0);
    void destroy(Component& component, double delay = 0);
    /// Marks a root (or the root of `object`) to survive scene loads.
    void keepAcrossScenes(SceneObject& object);

    /// First active object with that name, or the object at a path of names when `name` holds a
    /// '/' (from a root; inactive objects below the root are found too).
    SceneObject* find(std::string_view name) const;
    /// The object at a path of names from a root, inactive ones included.
    SceneObject* findPath(std::string_view path) const;
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const;
    Component* findObjectOfType(const TypeDesc& type, bool includeInactive = false) const;
    std::vector<Component*> findObjectsOfType(const TypeDesc& type,
                                              bool includeInactive = false) const;

    /// Persistent roots first, then scene roots.
    std::vector<SceneObject*> roots() const;
    std::size_t objectCount() const;
    /// Live components in the order they joined the world (entries may be null until the end of
    /// the frame).
    const std::vector<Component*>& components() const { return components_; }

    // Frame phases, run by the engine in the order of Engine::step.
    void runFixedUpdate();
    void runStart();
    void runUpdate();
    void runLateUpdate();
    void runGui(Gui& gui);
    /// Deferred and timed destroys that are due.
    void flushDestroys();
    /// Destroys every object that does not survive scene loads, now.
    void unloadScene();
    /// Destroys everything, persistent objects included.
    void clear();

    /// Calls `fn`, logging (not propagating) anything it throws: a fault in one component's
    /// step ends that step, and the frame goes on.
    template <class F>
    static void guarded(Component& component, const char* what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            reportFault(component, what, e.what());
        } catch (...) {
            reportFault(component, what, "unknown exception");
        }
    }
    static void reportFault(Component& component, const char* what, const char* message);

    // Called by SceneObject, Node and Component when something live changes.
    void activeChanged(const std::vector<SceneObject*>& flipped, bool nowActive);
    void componentAttached(Component& component);
    void enabledChanged(Component& component);
    void subtreeAttached(SceneObject& object);
    std::unique_ptr<SceneObject> detachRoot(SceneObject& object);
    void adoptRoot(std::unique_ptr<SceneObject> root);

    Scheduler& scheduler() const { return scheduler_; }
    const Time& time() const { return time_; }

private:
    struct TimedDestroy {
        Handle target;
        double due;
        bool isComponent;
    };

    /// Puts a detached root in its list (survivors or scene) without waking anything.
    SceneObject& placeRoot(std::unique_ptr<SceneObject> root);
    void markLive(SceneObject& object);
    void wake(const std::vector<SceneObject*>& objects);
    void wakeComponent(Component& c);
    void disableComponent(Component& c);
    void destroyNow(SceneObject& object);
    void destroyComponentNow(Component& c);
    void retire(SceneObject& object);
    void compactComponents();
    void purgeRoots();
    // The per-frame calls, each with its own list of the components that override it.
    enum Pass { kPassFixedUpdate, kPassUpdate, kPassLateUpdate, kPassGui, kPassCount };
    void enlist(Component& c);
    template <class F>
    void runPass(Pass pass, const char* what, F&& call);
    template <class F>
    bool walk(F&& visit) const;

    Time& time_;
    Scheduler& scheduler_;
    std::vector<std::unique_ptr<SceneObject>> persistentRoots_;
    std::vector<std::unique_ptr<SceneObject>> sceneRoots_;
    std::vector<Component*> components_;
    std::size_t nullComponents_ = 0;
    // Places in components_, in joining order: for each pass, the components that override its
    // call, and the components that have not started. A pass walks only those (most components
    // of a scene are colliders, bodies and drawn meshes with no call of their own); a place
    // whose component has gone reads null until the next compaction drops it.
    std::array<std::vector<std::uint32_t>, kPassCount> passes_;
    std::vector<std::uint32_t> unstarted_;
    std::vector<std::uint32_t> remap_;  // scratch for compaction
    std::vector<Handle> pendingDestroy_;
    std::vector<Handle> pendingComponentDestroy_;
    std::vector<TimedDestroy> timedDestroys_;
    bool clearing_ = false;
    bool rootsDirty_ = false;
};

template <class F>
bool World::walk(F&& visit) const {
    // Depth-first, parents before children; `visit` returns true to stop.
    std::function<bool(SceneObject&)> rec = [&](SceneObject& o) {
        if (visit(o)) {
            return true;
        }
        for (const auto& c : o.children()) {
            if (rec(*c)) {
                return true;
            }
        }
        return false;
    };
    for (const auto& r : persistentRoots_) {
        if (rec(*r)) {
            return true;
        }
    }
    for (const auto& r : sceneRoots_) {
        if (rec(*r)) {
            return true;
        }
    }
    return false;
}

template <class T>
T* World::findObjectOfType(bool includeInactive) const {
    T* found = nullptr;
    walk([&](SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy()) {
            return false;
        }
        if (o.destroyRequested()) {
            return false;
        }
        found = o.getComponent<T>();
        return found != nullptr;
    });
    return found;
}

template <class T>
std::vector<T*> World::findObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    walk([&](SceneObject& o) {
        if ((includeInactive || o.activeInHierarchy()) && !o.destroyRequested()) {
            for (T* t : o.getComponents<T>()) {
                out.push_back(t);
            }
        }
        return false;
    });
    return out;
}

}  // namespace platform
