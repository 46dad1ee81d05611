#pragma once

#include "platform/core/Ref.h"
#include "services/ROL.h"
#include "services/SingletonSupport.h"

namespace game {

/// Singleton over ROL, with a slot of its own: the same look-up, creation step and survival
/// across scene changes.
template <class T>
class SingletonPro : public ROL {
public:
    /// As Singleton<T>::Instance, on this base's slot.
    static T* Instance() {
        return singleton_detail::instance(instance_, singleton_detail::typeName<T>(), false);
    }

    static void describe(platform::TypeInfo<SingletonPro>& t) {
        t.template base<ROL>().staticField("instance", &SingletonPro::instance_);
    }

    void awake() override { claimInstance(); }

protected:
    SingletonPro() = default;

    /// As Singleton<T>::claimInstance.
    bool claimInstance() {
        static_assert(std::is_base_of_v<SingletonPro<T>, T>, "declare T as SingletonPro<T>");
        return singleton_detail::claim(static_cast<T&>(*this), instance_, true);
    }

    inline static platform::Ref<T> instance_;
};

}  // namespace game
