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
    static T* Instance() { return singleton_detail::instance(instance_, std::string(), true); }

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
        return singleton_detail::claim(static_cast<T&>(*this), instance_, true);
    }

    /// Reads empty once the registered component is gone.
    inline static platform::Ref<T> instance_;
};

}  // namespace game
