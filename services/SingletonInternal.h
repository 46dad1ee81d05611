#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "services/SingletonSupport.h"

namespace game {

/// A slot that the first T to come to life fills while it is empty, read by T itself: no public
/// accessor, no creation on demand, no survival across scene changes, later copies stay.
template <class T>
class SingletonInternal : public platform::Component {
public:
    static void describe(platform::TypeInfo<SingletonInternal>& t) {
        t.staticField("instance", &SingletonInternal::instance_);
    }

    void awake() override { claimInstance(); }

protected:
    SingletonInternal() = default;

    /// The creation step; true when this component is the registered one.
    bool claimInstance() {
        static_assert(std::is_base_of_v<SingletonInternal<T>, T>,
                      "declare T as SingletonInternal<T>");
        return singleton_detail::claimIfFree(static_cast<T&>(*this), instance_);
    }

    inline static platform::Ref<T> instance_;
};

}  // namespace game
