#pragma once

#include "services/Singleton.h"

namespace game {

/// A Singleton for one scene: the first T to come to life fills Singleton<T>'s slot while it is
/// empty, and that is all. Nothing survives scene changes and later copies stay and run.
template <class T>
class SingletonScene : public Singleton<T> {
public:
    static void describe(platform::TypeInfo<SingletonScene>& t) { t.template base<Singleton<T>>(); }

    void awake() override { claimInstance(); }

protected:
    SingletonScene() = default;

    /// The creation step; true when this component is the registered one.
    bool claimInstance() {
        T& self = static_cast<T&>(*this);
        T* live = singleton_detail::liveIn(Singleton<T>::instance_);
        if (live == nullptr) {
            Singleton<T>::instance_ = &self;
            return true;
        }
        return live == &self;
    }
};

}  // namespace game
