#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "services/SingletonSupport.h"

namespace game {

/// Makes the scene component T (declared `class T : public Singleton<T>`) a process-wide single
/// instance that survives scene changes. The first T to come to life keeps the role; a later
/// copy destroys its own object. T's own awake() calls claimInstance() first and stops when it
/// answers false.
template <class T>
class Singleton : public platform::Component {
public:
    /// The registered T; when there is none, the first live T among the loaded objects, or else
    /// a new T on a new object named after T's type. Nullptr only when no engine runs.
    static T* Instance() {
        return singleton_detail::instance(instance_, singleton_detail::typeName<T>(), false);
    }

    static void describe(platform::TypeInfo<Singleton>& t) {
        t.staticField("instance", &Singleton::instance_);
    }

    void awake() override { claimInstance(); }

protected:
    Singleton() = default;

    /// The creation step: true when this component is (now) the registered one and its object
    /// survives scene changes; false for a second copy, which is on its way out.
    bool claimInstance() {
        static_assert(std::is_base_of_v<Singleton<T>, T>, "declare T as Singleton<T>");
        return singleton_detail::claim(static_cast<T&>(*this), instance_, true);
    }

    /// Reads empty once the registered component is gone.
    inline static platform::Ref<T> instance_;
};

}  // namespace game
