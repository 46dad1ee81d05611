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
        return singleton_detail::claimIfFree(static_cast<T&>(*this), Singleton<T>::instance_);
    }
};

}  // namespace game
