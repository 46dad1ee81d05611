/*
 * Owns the live scene objects and drives their components from awake through the frame passes to
 * destruction. Objects hang from two root lists, one for the current scene and one that survives
 * scene changes. Each component also has a slot in components_, and passes_ and unstarted_ refer
 * to components by slot number. A destroyed component leaves a null slot so that the other numbers
 * stay right until compactComponents closes the gaps. The destroy methods only mark and queue, and
 * flushDestroys does the work, so it must run between passes, not inside one. Script calls can
 * change the tree, which is why loops around them use handles or indexes.
 */
#include "platform/core/World.h"

#include <algorithm>

#include "platform/core/Clone.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

// Lists a parent before its children. With activeOnly set, an inactive object cuts off its whole
// subtree.
void collectPreorder(SceneObject& o, std::vector<SceneObject*>& out, bool activeOnly) {
    if (activeOnly && !o.activeInHierarchy()) {
        return;
    }
    out.push_back(&o);
    for (const auto& c : o.children()) {
        collectPreorder(*c, out, activeOnly);
    }
}

// Hands ownership to the caller and keeps the order of the rest. Returns null when the object is
// not in this list, which callers use to try the other one.
std::unique_ptr<SceneObject> takeFrom(std::vector<std::unique_ptr<SceneObject>>& list,
                                      SceneObject& object) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &object) {
            // Moved out before the erase, which would otherwise delete the object.
            std::unique_ptr<SceneObject> owned = std::move(*it);
            list.erase(it);
            return owned;
        }
    }
    return nullptr;
}

}  // namespace

// Both are kept by reference and must outlive the world, as the destructor still runs script
// handlers and may stop timed steps.
World::World(Time& time, Scheduler& scheduler) : time_(time), scheduler_(scheduler) {}

World::~World() {
    clear();
}

void World::reportFault(Component& component, const char* what, const char* message) {
    Log::error("SCRIPT: " + component.typeDesc().name() + "." + what + " on \"" +
               component.object().path() + "\" failed: " + message);
}

SceneObject& World::createObject(std::string name) {
    return adopt(std::make_unique<SceneObject>(std::move(name)));
}

// Puts the object in the list its flag asks for and works out its active state, but runs no
// script. The null argument means nobody collects the objects that changed, so the caller has to
// wake them.
SceneObject& World::placeRoot(std::unique_ptr<SceneObject> root) {
    SceneObject& r = *root;
    r.parent_ = nullptr;
    r.refreshActiveInHierarchy(true, nullptr);
    (r.keepAcrossScenes_ ? persistentRoots_ : sceneRoots_).push_back(std::move(root));
    return r;
}

SceneObject& World::adopt(std::unique_ptr<SceneObject> root) {
    SceneObject& r = placeRoot(std::move(root));
    subtreeAttached(r);
    return r;
}

// All roots are in place and enlisted before the first awake runs, so an awake in the first root
// can already find objects of the last one.
void World::adoptScene(std::vector<std::unique_ptr<SceneObject>> roots) {
    std::vector<SceneObject*> order;
    for (auto& root : roots) {
        SceneObject& r = placeRoot(std::move(root));
        markLive(r);
        collectPreorder(r, order, true);
    }
    wake(order);
}

SceneObject& World::instantiate(const SceneObject& original, std::optional<glm::vec3> position,
                                std::optional<glm::quat> rotation, SceneObject* parent) {
    std::unique_ptr<SceneObject> copy = cloneDetached(original);
    SceneObject& c = *copy;
    // A copy of a persistent object belongs to the current scene unless it is marked again.
    c.keepAcrossScenes_ = false;
    if (parent != nullptr) {
        // Placed in world space like a root, then kept where it is under the parent.
        if (position) {
            c.node().setLocalPosition(*position);
        }
        if (rotation) {
            c.node().setLocalRotation(*rotation);
        }
        // Without a parent, local and world values are the same, so these are the wanted world
        // values, read before addChild changes their meaning. Under an unscaled, unrotated parent
        // at x = 2, a wanted x of 5 ends up as a local x of 3. If only one of position and
        // rotation was given, the other comes from the original. If neither was, the original's
        // local values stay relative to the parent.
        glm::vec3 p = c.node().localPosition();
        glm::quat q = c.node().localRotation();
        parent->addChild(std::move(copy));
        if (position || rotation) {
            c.node().setPosition(p);
            c.node().setRotation(q);
        }
        return c;
    }
    if (position) {
        c.node().setLocalPosition(*position);
    }
    if (rotation) {
        c.node().setLocalRotation(*rotation);
    }
    // Adopted only after it has been placed, so awake sees the final position and rotation.
    return adopt(std::move(copy));
}

void World::destroy(SceneObject& object, double delay) {
    if (delay > 0) {
        // A delayed request marks nothing, so searches still find the object until it is due. At
        // time 10 a delay of 2 is due at 12. The handle lets the request lapse if the object is
        // gone by then.
        timedDestroys_.push_back({object.handle(), time_.timeAsDouble() + delay, false});
        return;
    }
    // Also covers a child of an object already marked, since the loop below marks the whole
    // subtree.
    if (object.destroyRequested_) {
        return;
    }
    std::vector<SceneObject*> subtree;
    collectPreorder(object, subtree, false);
    for (SceneObject* o : subtree) {
        // Hides the whole subtree from the searches at once, although it stays in the tree until
        // flushDestroys. The frame passes do not test this mark, so updates go on until then.
        o->destroyRequested_ = true;
        for (const auto& c : o->components_) {
            c->destroyRequested_ = true;
        }
    }
    pendingDestroy_.push_back(object.handle());
}

void World::destroy(Component& component, double delay) {
    if (delay > 0) {
        timedDestroys_.push_back({component.handle(), time_.timeAsDouble() + delay, true});
        return;
    }
    if (component.destroyRequested_) {
        return;
    }
    component.destroyRequested_ = true;
    pendingComponentDestroy_.push_back(component.handle());
}

// Works on the root, so the whole tree around the object is kept. For a tree that is not in this
// world yet only the flag is set, and placeRoot later picks the list from it.
void World::keepAcrossScenes(SceneObject& object) {
    SceneObject& r = object.root();
    if (r.keepAcrossScenes_) {
        return;
    }
    r.keepAcrossScenes_ = true;
    if (r.world_ == this) {
        if (auto owned = takeFrom(sceneRoots_, r)) {
            persistentRoots_.push_back(std::move(owned));
        }
    }
}

// A name with a slash is taken as a path. Otherwise the first active object of that name wins; the
// callback returns true to end the walk.
SceneObject* World::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        return findPath(name);
    }
    SceneObject* found = nullptr;
    walk([&](SceneObject& o) {
        if (o.activeInHierarchy() && !o.destroyRequested_ && o.name() == name) {
            found = &o;
            return true;
        }
        return false;
    });
    return found;
}

SceneObject* World::findPath(std::string_view path) const {
    // Leading slashes carry no meaning: "/Canvas/Pause" gives the root name "Canvas" and the rest
    // "Pause".
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    std::size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto* list : {&persistentRoots_, &sceneRoots_}) {
        for (const auto& r : *list) {
            // Several roots may share a name, so when the rest is not found under one the search
            // goes on to the next. Unlike the search by name, this does not require the root to be
            // active.
            if (r->name() != first || r->destroyRequested_) {
                continue;
            }
            if (rest.empty()) {
                return r.get();
            }
            if (SceneObject* o = r->find(rest)) {
                return o;
            }
        }
    }
    return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag) const {
    SceneObject* found = nullptr;
    walk([&](SceneObject& o) {
        if (o.activeInHierarchy() && !o.destroyRequested_ && o.tag() == tag) {
            found = &o;
            return true;
        }
        return false;
    });
    return found;
}

std::vector<SceneObject*> World::findObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    walk([&](SceneObject& o) {
        if (o.activeInHierarchy() && !o.destroyRequested_ && o.tag() == tag) {
            out.push_back(&o);
        }
        return false;
    });
    return out;
}

Component* World::findObjectOfType(const TypeDesc& type, bool includeInactive) const {
    Component* found = nullptr;
    walk([&](SceneObject& o) {
        if ((!includeInactive && !o.activeInHierarchy()) || o.destroyRequested_) {
            return false;
        }
        found = o.getComponent(type);
        return found != nullptr;
    });
    return found;
}

std::vector<Component*> World::findObjectsOfType(const TypeDesc& type, bool includeInactive) const {
    std::vector<Component*> out;
    walk([&](SceneObject& o) {
        if ((includeInactive || o.activeInHierarchy()) && !o.destroyRequested_) {
            for (const auto& c : o.components_) {
                // isA also accepts types derived from the one asked for. An object can contribute
                // several components.
                if (c->typeDesc().isA(type) && !c->destroyRequested()) {
                    out.push_back(c.get());
                }
            }
        }
        return false;
    });
    return out;
}

// A snapshot, persistent roots first. It includes roots already marked for destruction.
std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out;
    for (const auto& r : persistentRoots_) {
        out.push_back(r.get());
    }
    for (const auto& r : sceneRoots_) {
        out.push_back(r.get());
    }
    return out;
}

std::size_t World::objectCount() const {
    std::size_t n = 0;
    walk([&](SceneObject&) {
        ++n;
        return false;
    });
    return n;
}

// ---- frame phases ----

// Calls `call` on every started, enabled component of an active object that overrides the
// pass's call, in the order the components joined. The count is taken first: what joins during
// the pass waits for the next frame.
template <class F>
void World::runPass(Pass pass, const char* what, F&& call) {
    const std::size_t n = passes_[pass].size();
    // Goes by index and reads the slot anew each time, because a call may add components and make
    // both vectors reallocate. Compacting during a pass would shift the slot numbers under this
    // loop.
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = components_[passes_[pass][i]];
        // Tested right before each call, so a component disabled by an earlier one in the same
        // pass is skipped.
        if (c != nullptr && c->started_ && c->enabled_ && c->object_->activeInHierarchy_) {
            guarded(*c, what, [&] { call(*c); });
        }
    }
}

void World::runFixedUpdate() {
    runPass(kPassFixedUpdate, "fixedUpdate", [](Component& c) { c.fixedUpdate(); });
}

void World::runStart() {
    // Those that start leave the list; those still waiting (disabled, inactive) keep their
    // place, ahead of anything that joins during these starts (it starts next frame).
    const std::size_t n = unstarted_.size();
    // Waiting entries are moved to the front as the loop goes. Take slots 4, 5 and 6 with 5
    // disabled, and slot 7 joining during a start: the list becomes 5, 5, 6, 7 and the erase of
    // positions 1 and 2 leaves 5, 7.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t at = unstarted_[i];
        Component* c = components_[at];
        if (c == nullptr || c->started_) {
            continue;
        }
        if (c->awoken_ && c->enabled_ && c->object_->activeInHierarchy_) {
            // Set before the call, so start is not tried again if it fails, and set even for types
            // without a start, because runPass skips components that have not started.
            c->started_ = true;
            if (c->callbacks_ & kCbStart) {
                guarded(*c, "start", [c] { c->start(); });
            }
            continue;
        }
        unstarted_[kept++] = at;
    }
    unstarted_.erase(unstarted_.begin() + static_cast<std::ptrdiff_t>(kept),
                     unstarted_.begin() + static_cast<std::ptrdiff_t>(n));
}

void World::runUpdate() {
    runPass(kPassUpdate, "update", [](Component& c) { c.update(); });
}

void World::runLateUpdate() {
    runPass(kPassLateUpdate, "lateUpdate", [](Component& c) { c.lateUpdate(); });
}

void World::runGui(Gui& gui) {
    runPass(kPassGui, "onGui", [&gui](Component& c) { c.onGui(gui); });
}

void World::flushDestroys() {
    if (!timedDestroys_.empty()) {
        const double now = time_.timeAsDouble();
        std::vector<TimedDestroy> due;
        std::erase_if(timedDestroys_, [&](const TimedDestroy& t) {
            // The small tolerance absorbs rounding: a due time computed as 0.1 + 0.2 comes out
            // slightly above 0.3 and would otherwise miss a clock that reads 0.3.
            if (t.due <= now + 1e-9) {
                due.push_back(t);
                return true;
            }
            return false;
        });
        for (const TimedDestroy& t : due) {
            // Null when the target was destroyed by other means before its time came.
            Object* o = HandleTable::instance().resolve(t.target);
            if (o == nullptr) {
                continue;
            }
            if (t.isComponent) {
                // isComponent picks the right cast, as the handle alone gives just an Object.
                // Without a delay the call only queues, and the loop below does the rest.
                destroy(*static_cast<Component*>(o));
            } else {
                destroy(*static_cast<SceneObject*>(o));
            }
        }
    }
    // onDestroy handlers may ask for more destroys; they go in the same flush.
    for (int round = 0;
         round < 64 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()); ++round) {
        // The queue is taken over whole, so requests made by handlers land in an empty one and
        // wait for the next round. The clear is needed because a moved-from vector has no
        // guaranteed contents. If 64 rounds are not enough, the remainder stays queued for the
        // next flush.
        std::vector<Handle> components = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Handle h : components) {
            if (auto* c = static_cast<Component*>(HandleTable::instance().resolve(h))) {
                destroyComponentNow(*c);
            }
        }
        std::vector<Handle> objects = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (Handle h : objects) {
            // Resolved only now, as an earlier entry may have taken this object with it, for
            // instance when a parent and its child were both queued.
            if (auto* o = static_cast<SceneObject*>(HandleTable::instance().resolve(h))) {
                destroyNow(*o);
            }
        }
    }
    purgeRoots();
    compactComponents();
}

void World::unloadScene() {
    // Handles, because an onDestroy handler may change the root list or remove other roots during
    // the loop.
    std::vector<Handle> roots;
    for (const auto& r : sceneRoots_) {
        roots.push_back(r->handle());
    }
    for (Handle h : roots) {
        if (auto* o = static_cast<SceneObject*>(HandleTable::instance().resolve(h))) {
            destroyNow(*o);
        }
    }
    purgeRoots();
    // Anything the scene's onDestroy handlers created goes too.
    for (int round = 0; round < 16 && !sceneRoots_.empty(); ++round) {
        // Plain pointers suffice for roots here: destroyNow only marks a root, and purgeRoots
        // frees it after the loop.
        std::vector<SceneObject*> left;
        for (const auto& r : sceneRoots_) {
            left.push_back(r.get());
        }
        for (SceneObject* r : left) {
            destroyNow(*r);
        }
        purgeRoots();
    }
    compactComponents();
}

void World::clear() {
    // Keeps an onDestroy handler that calls clear from starting it over in the middle.
    if (clearing_) {
        return;
    }
    clearing_ = true;
    unloadScene();
    for (int round = 0; round < 16 && (!persistentRoots_.empty() || !sceneRoots_.empty());
         ++round) {
        std::vector<SceneObject*> left;
        for (auto* list : {&persistentRoots_, &sceneRoots_}) {
            for (const auto& r : *list) {
                left.push_back(r.get());
            }
        }
        // Goes backwards through both lists, so what is left of the scene goes before the
        // persistent roots and later roots before earlier ones.
        for (auto it = left.rbegin(); it != left.rend(); ++it) {
            destroyNow(**it);
        }
        purgeRoots();
    }
    // Requests queued by handlers during the teardown have nothing left to act on.
    pendingDestroy_.clear();
    pendingComponentDestroy_.clear();
    timedDestroys_.clear();
    compactComponents();
    clearing_ = false;
}

// ---- lifecycle ----

void World::enlist(Component& c) {
    // Must stand in the same order as the Pass values, since p indexes both this table and
    // passes_.
    static constexpr std::uint32_t kPassCalls[kPassCount] = {kCbFixedUpdate, kCbUpdate,
                                                             kCbLateUpdate, kCbOnGui};
    const auto at = static_cast<std::uint32_t>(components_.size());
    c.worldIndex_ = at;
    components_.push_back(&c);
    for (int p = 0; p < kPassCount; ++p) {
        // A component enters only the passes it overrides, so one with just an awake costs nothing
        // per frame.
        if (c.callbacks_ & kPassCalls[p]) {
            passes_[static_cast<std::size_t>(p)].push_back(at);
        }
    }
    // A component that has started before is not queued again, so start runs once in its life.
    if (!c.started_) {
        unstarted_.push_back(at);
    }
}

// Enlists inactive objects too, since they need slots by the time they are activated. No script
// runs here, so the tree cannot change under the loops.
void World::markLive(SceneObject& object) {
    object.world_ = this;
    for (const auto& c : object.components_) {
        enlist(*c);
    }
    for (const auto& child : object.children_) {
        markLive(*child);
    }
}

void World::wakeComponent(Component& c) {
    if (c.destroyed_) {
        return;
    }
    if (!c.awoken_) {
        // Set before the call, so a nested wake, such as from an awake that changes its own
        // enabled state, does not run awake twice. Being disabled does not hold awake back; only
        // onEnable depends on it.
        c.awoken_ = true;
        if (c.callbacks_ & kCbAwake) {
            guarded(c, "awake", [&c] { c.awake(); });
        }
    }
    // Checked after awake, which may have disabled the component or deactivated its object.
    // enableCalled_ pairs each onEnable with one onDisable.
    if (c.enabled_ && !c.enableCalled_ && c.object_->activeInHierarchy_ && c.object_->world_) {
        c.enableCalled_ = true;
        if (c.callbacks_ & kCbOnEnable) {
            guarded(c, "onEnable", [&c] { c.onEnable(); });
        }
    }
}

void World::wake(const std::vector<SceneObject*>& objects) {
    // Any awake may destroy objects further down the list, so the pointers are turned into handles
    // before the first one runs.
    std::vector<Handle> handles;
    handles.reserve(objects.size());
    for (SceneObject* o : objects) {
        handles.push_back(o->handle());
    }
    std::vector<Handle> components;
    for (Handle h : handles) {
        auto* o = static_cast<SceneObject*>(HandleTable::instance().resolve(h));
        // An earlier awake may also have deactivated the object or taken it out of this world.
        if (o == nullptr || !o->activeInHierarchy_ || o->world_ != this) {
            continue;
        }
        // Handles again, because an awake can add components to this same object and move its
        // list. Those added join through componentAttached and are woken there.
        components.clear();
        for (const auto& c : o->components_) {
            components.push_back(c->handle());
        }
        for (Handle ch : components) {
            auto* c = static_cast<Component*>(HandleTable::instance().resolve(ch));
            if (c != nullptr && o->activeInHierarchy_) {
                wakeComponent(*c);
            }
        }
    }
}

void World::disableComponent(Component& c) {
    // Does nothing unless the component went through its enable step. The flag falls before the
    // call, so a nested disable does not run onDisable twice.
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        if (c.callbacks_ & kCbOnDisable) {
            guarded(c, "onDisable", [&c] { c.onDisable(); });
        }
    }
}

void World::activeChanged(const std::vector<SceneObject*>& flipped, bool nowActive) {
    if (nowActive) {
        wake(flipped);
        return;
    }
    for (SceneObject* o : flipped) {
        // By index with the size read each time, as onDisable may add components.
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            disableComponent(c);
            // Deactivating the object stops timed steps. enabledChanged does not, so disabling a
            // component alone leaves them running.
            if (c.timedSteps_ > 0) {
                scheduler_.stopAll(c);
            }
        }
    }
}

void World::componentAttached(Component& c) {
    enlist(c);
    // On an inactive object the component only gets its slot; activeChanged wakes it later.
    if (c.object_->activeInHierarchy_) {
        wakeComponent(c);
    }
}

void World::enabledChanged(Component& c) {
    if (c.enabled_) {
        if (c.object_->activeInHierarchy_) {
            wakeComponent(c);
        }
    } else {
        disableComponent(c);
    }
}

void World::subtreeAttached(SceneObject& object) {
    // The whole subtree is enlisted before any awake runs, as in adoptScene.
    markLive(object);
    std::vector<SceneObject*> order;
    collectPreorder(object, order, true);
    wake(order);
}

// Only takes the object out of its list. Its components keep their slots and its world, so it is
// still live while it moves to another place. Returns null for an object that is not a root.
std::unique_ptr<SceneObject> World::detachRoot(SceneObject& object) {
    if (auto owned = takeFrom(sceneRoots_, object)) {
        return owned;
    }
    return takeFrom(persistentRoots_, object);
}

// For an object that is already live, such as a child becoming a root. It must not be enlisted
// again, or its components would hold two slots and run twice per frame. Only a change of active
// state is passed on: an object under an inactive parent may turn active here and is then woken.
void World::adoptRoot(std::unique_ptr<SceneObject> root) {
    SceneObject& r = *root;
    r.parent_ = nullptr;
    if (r.keepAcrossScenes_) {
        persistentRoots_.push_back(std::move(root));
    } else {
        sceneRoots_.push_back(std::move(root));
    }
    std::vector<SceneObject*> flipped;
    r.refreshActiveInHierarchy(true, &flipped);
    if (!flipped.empty()) {
        activeChanged(flipped, r.activeInHierarchy_);
    }
}

void World::retire(SceneObject& object) {
    for (const auto& c : object.components_) {
        // Only clears a slot that still holds this component. The index is then set out of range,
        // so retiring twice neither clears another component's slot nor counts a gap twice.
        if (c->worldIndex_ < components_.size() && components_[c->worldIndex_] == c.get()) {
            components_[c->worldIndex_] = nullptr;
            ++nullComponents_;
        }
        c->worldIndex_ = SIZE_MAX;
    }
    for (const auto& child : object.children_) {
        retire(*child);
    }
    // With no world, wakeComponent no longer calls onEnable for these components.
    object.world_ = nullptr;
}

void World::destroyNow(SceneObject& object) {
    // Works in full sweeps over the subtree: mark everything, disable everything, then run the
    // onDestroy calls. So every onDestroy runs after the whole subtree has gone through its
    // disable step, and objects are freed only at the end.
    std::vector<SceneObject*> subtree;
    collectPreorder(object, subtree, false);
    for (SceneObject* o : subtree) {
        o->destroyRequested_ = true;
    }
    Handle self = object.handle();
    for (SceneObject* o : subtree) {
        for (const auto& c : o->components_) {
            c->destroyRequested_ = true;
            disableComponent(*c);
        }
    }
    for (SceneObject* o : subtree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // A component that never woke gets no onDestroy. The flag is set first, so a handler
            // that destroys its own object again does not run twice.
            if (c.awoken_ && !c.destroyed_) {
                c.destroyed_ = true;
                if (c.callbacks_ & kCbOnDestroy) {
                    guarded(c, "onDestroy", [&c] { c.onDestroy(); });
                }
            }
            if (c.timedSteps_ > 0) {
                scheduler_.stopAll(c);
            }
        }
    }
    // A handler may have freed this object already, so it is looked up again by handle. A root
    // that is retired has been through here and only waits for purgeRoots.
    auto* live = static_cast<SceneObject*>(HandleTable::instance().resolve(self));
    if (live == nullptr || live->retired_) {
        return;
    }
    // Clears the slots while the components still exist; otherwise components_ would point at
    // freed memory after the next step.
    retire(*live);
    if (live->parent_ != nullptr) {
        live->parent_->detachChild(*live).reset();
    } else {
        // Roots leave their list in one sweep (purgeRoots): destroying a thousand bullets must
        // not shift the list a thousand times.
        live->retired_ = true;
        rootsDirty_ = true;
    }
}

void World::purgeRoots() {
    if (!rootsDirty_) {
        return;
    }
    rootsDirty_ = false;
    // Dead roots are gathered here and freed only when both lists are in order again, so nothing
    // reached from a destructor meets a half-sorted list.
    std::vector<std::unique_ptr<SceneObject>> dead;
    for (auto* list : {&sceneRoots_, &persistentRoots_}) {
        // Stable, so the surviving roots keep their order: A, B, C with B retired becomes A, C.
        auto keep = std::stable_partition(list->begin(), list->end(),
                                          [](const auto& r) { return !r->retired_; });
        for (auto it = keep; it != list->end(); ++it) {
            dead.push_back(std::move(*it));
        }
        list->erase(keep, list->end());
    }
    dead.clear();
}

void World::destroyComponentNow(Component& c) {
    // Taken now because the object's list is still needed when the component is removed from it at
    // the end.
    SceneObject& o = *c.object_;
    disableComponent(c);
    if (c.awoken_ && !c.destroyed_) {
        c.destroyed_ = true;
        if (c.callbacks_ & kCbOnDestroy) {
            guarded(c, "onDestroy", [&c] { c.onDestroy(); });
        }
    }
    if (c.timedSteps_ > 0) {
        scheduler_.stopAll(c);
    }
    if (c.worldIndex_ < components_.size() && components_[c.worldIndex_] == &c) {
        components_[c.worldIndex_] = nullptr;
        ++nullComponents_;
    }
    // The position is looked up only now, as the handlers above may have changed the list. The
    // erase frees the component, so c must not be used afterwards.
    for (auto it = o.components_.begin(); it != o.components_.end(); ++it) {
        if (it->get() == &c) {
            o.components_.erase(it);
            break;
        }
    }
}

void World::compactComponents() {
    if (nullComponents_ == 0) {
        return;
    }
    constexpr std::uint32_t kGone = UINT32_MAX;
    // Maps old slots to new ones. With slots A, null, C the table reads 0, gone, 1, so a pass
    // listing 0 and 2 comes to list 0 and 1. The order in which components joined is kept.
    remap_.assign(components_.size(), kGone);
    std::size_t out = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (Component* c = components_[i]) {
            c->worldIndex_ = out;
            remap_[i] = static_cast<std::uint32_t>(out);
            components_[out++] = c;
        }
    }
    components_.resize(out);
    nullComponents_ = 0;
    // Rewrites in place, which works because the write position never overtakes the read position.
    // Entries of vanished components drop out.
    auto rewrite = [&](std::vector<std::uint32_t>& places) {
        std::size_t kept = 0;
        for (std::uint32_t at : places) {
            if (remap_[at] != kGone) {
                places[kept++] = remap_[at];
            }
        }
        places.resize(kept);
    };
    for (auto& places : passes_) {
        rewrite(places);
    }
    // The waiting list holds slot numbers too and would point at the wrong components if left out.
    rewrite(unstarted_);
}

}  // namespace platform
