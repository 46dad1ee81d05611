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
        if (T* live = singleton_detail::liveIn(instance_)) {
            return live;
        }
        if (T* found = singleton_detail::findLoaded<T>()) {
            instance_ = found;
            return found;
        }
        T* created = singleton_detail::createHolder<T>(singleton_detail::typeName<T>(), false);
        if (created != nullptr) {
            instance_ = created;
        }
        return created;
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
        T& self = static_cast<T&>(*this);
        if (T* live = singleton_detail::liveIn(instance_); live != nullptr && live != &self) {
            singleton_detail::retireDuplicate(*this, *live);
            return false;
        }
        instance_ = &self;
        engine().world().keepAcrossScenes(object());
        return true;
    }

    inline static platform::Ref<T> instance_;
};

}  // namespace game
