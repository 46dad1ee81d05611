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
        return singleton_detail::claimIfFree(static_cast<T&>(*this), SingletonPro<T>::instance_);
    }
};

}  // namespace game
