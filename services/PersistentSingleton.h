#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "services/SingletonSupport.h"

namespace game {

/// Makes the scene component T (declared `class T : public PersistentSingleton<T>`) a
/// process-wide single instance that survives scene changes and is created on demand on a
/// hidden, unnamed object. The first T to come to life keeps the role; a later copy destroys
/// its own object. T's own awake() calls claimInstance() first and stops when it answers false.
template <class T>
class PersistentSingleton : public platform::Component {
public:
    /// The registered T; when there is none, the first live T among the loaded objects, or else
    /// a new T (its creation step runs at once) on a new hidden object without a name. Nullptr
    /// only when no engine runs.
    static T* Instance() {
        if (T* live = singleton_detail::liveIn(instance_)) {
            return live;
        }
        if (T* found = singleton_detail::findLoaded<T>()) {
            instance_ = found;
            return found;
        }
        T* created = singleton_detail::createHolder<T>(std::string(), true);
        if (created != nullptr) {
            instance_ = created;
        }
        return created;
    }

    static void describe(platform::TypeInfo<PersistentSingleton>& t) {
        t.staticField("instance", &PersistentSingleton::instance_);
    }

    void awake() override { claimInstance(); }

protected:
    PersistentSingleton() = default;

    /// The creation step: true when this component is (now) the registered one, its object
    /// marked to survive scene changes; false for a second copy, which is on its way out.
    bool claimInstance() {
        static_assert(std::is_base_of_v<PersistentSingleton<T>, T>,
                      "declare T as PersistentSingleton<T>");
        T& self = static_cast<T&>(*this);
        // Only the copy that stays is marked: marking one that is about to go would carry its
        // scene root, and whatever else hangs from it, into every later scene.
        if (T* live = singleton_detail::liveIn(instance_); live != nullptr && live != &self) {
            singleton_detail::retireDuplicate(*this, *live);
            return false;
        }
        engine().world().keepAcrossScenes(object());
        instance_ = &self;
        return true;
    }

    /// Reads empty once the registered component is gone.
    inline static platform::Ref<T> instance_;
};

}  // namespace game
