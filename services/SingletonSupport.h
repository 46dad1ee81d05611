#pragma once

#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

// What the single-instance bases (Singleton, PersistentSingleton...) share: what counts as the
// live instance, how one is looked up among the loaded objects, how a holder object is made and
// how a second copy takes itself out.
namespace game::singleton_detail {

/// The component in `slot` while it still counts: alive and not waiting for its destroy at the
/// end of the frame.
template <class T>
T* liveIn(const platform::Ref<T>& slot) {
    T* t = slot.get();
    return t != nullptr && !t->destroyRequested() ? t : nullptr;
}

/// The first T among the loaded objects, in the world's look-up order (survivors first).
///
/// Only components on active objects count. An inactive one has not run its creation step:
/// handing it the role would park the caller's work (an analytics event, say) on a component
/// that does not run and may never run, and goes with its scene unless it wakes. A fresh
/// instance works at once; when the inactive copy wakes later it meets the live one and
/// removes itself, as any second copy does.
template <class T>
T* findLoaded() {
    platform::Engine* engine = platform::Engine::tryCurrent();
    return engine != nullptr ? engine->world().findObjectOfType<T>(false) : nullptr;
}

/// A new root object holding a new T, whose awake() runs before this returns. Hidden objects
/// are left out of the scene listing (and never saved). Nullptr when no engine runs.
template <class T>
T* createHolder(std::string name, bool hidden) {
    platform::Engine* engine = platform::Engine::tryCurrent();
    if (engine == nullptr) {
        return nullptr;
    }
    platform::SceneObject& holder = engine->world().createObject(std::move(name));
    holder.setHidden(hidden);
    return &holder.addComponent<T>();
}

/// The name of the object a visible singleton creates for itself: the type's registered name.
template <class T>
std::string typeName() {
    return platform::TypeRegistry::instance().of<T>().name();
}

/// A second copy met `kept`: its object goes at the end of the frame, and until then the copy
/// is switched off, so it neither starts, updates nor draws. Call from awake().
void retireDuplicate(platform::Component& duplicate, const platform::Component& kept);

/// The accessor every base shares: the component in `slot` while it lives; else the first live
/// T among the loaded objects; else a new T on a new root object named `createdName` (hidden
/// when asked). The slot keeps what is found or made. Nullptr only when no engine runs.
template <class T>
T* instance(platform::Ref<T>& slot, const std::string& createdName, bool hidden) {
    if (T* live = liveIn(slot)) {
        return live;
    }
    if (T* found = findLoaded<T>()) {
        slot = found;
        return found;
    }
    T* created = createHolder<T>(createdName, hidden);
    if (created != nullptr) {
        slot = created;
    }
    return created;
}

/// The creation step of the scene-only bases: `self` takes the slot when it is free; duplicates
/// stay. True when `self` is (now) the registered one.
template <class T>
bool claimIfFree(T& self, platform::Ref<T>& slot) {
    T* live = liveIn(slot);
    if (live == nullptr) {
        slot = &self;
        return true;
    }
    return live == &self;
}

/// The creation step of the bases that keep one instance: a second copy retires itself and
/// answers false; otherwise `self` takes the slot and, with `survive`, its object is marked to
/// outlive scene changes. Only the copy that stays is marked: marking one that is about to go
/// would carry its scene root, and whatever else hangs from it, into every later scene.
template <class T>
bool claim(T& self, platform::Ref<T>& slot, bool survive) {
    if (T* live = liveIn(slot); live != nullptr && live != &self) {
        retireDuplicate(self, *live);
        return false;
    }
    slot = &self;
    if (survive) {
        self.engine().world().keepAcrossScenes(self.object());
    }
    return true;
}

}  // namespace game::singleton_detail
