#pragma once

#include "services/SingletonPro.h"

namespace game {

/// SingletonScene over SingletonPro: fills SingletonPro<T>'s slot while it is empty; nothing
/// survives scene changes and later copies stay.
template <class T>
class SingletonScenePro : public SingletonPro<T> {
public:
    static void describe(platform::TypeInfo<SingletonScenePro>& t) {
        t.template base<SingletonPro<T>>();
    }

    void awake() override { claimInstance(); }

protected:
    SingletonScenePro() = default;

    /// The creation step; true when this component is the registered one.
    bool claimInstance() {
        T& self = static_cast<T&>(*this);
        T* live = singleton_detail::liveIn(SingletonPro<T>::instance_);
        if (live == nullptr) {
            SingletonPro<T>::instance_ = &self;
            return true;
        }
        return live == &self;
    }
};

}  // namespace game
