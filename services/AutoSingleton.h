#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "services/SingletonSupport.h"

namespace game {

/// An instance made on demand: Instance finds or creates a T the way PersistentSingleton does,
/// on a slot of its own, but T has no creation step. Nothing marks it to survive scene changes
/// and copies placed in scenes stay; once the registered one is gone, the next call finds or
/// makes another.
template <class T>
class AutoSingleton : public platform::Component {
public:
    /// The registered T; when there is none, the first live T among the loaded objects, or else
    /// a new T on a new hidden object without a name. Nullptr only when no engine runs.
    static T* Instance() {
        static_assert(std::is_base_of_v<AutoSingleton<T>, T>, "declare T as AutoSingleton<T>");
        return singleton_detail::instance(instance_, std::string(), true);
    }

    static void describe(platform::TypeInfo<AutoSingleton>& t) {
        t.staticField("instance", &AutoSingleton::instance_);
    }

protected:
    AutoSingleton() = default;

    inline static platform::Ref<T> instance_;
};

}  // namespace game
