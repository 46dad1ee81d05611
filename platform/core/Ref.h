#pragma once

#include <type_traits>

#include "platform/core/Handle.h"
#include "platform/core/Object.h"

namespace platform {

/// A reference between objects: reads as empty once its target has been destroyed, so it never
/// dangles. Cheap to copy (two integers); resolving is one table look-up.
template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : handle_(target ? static_cast<const Object*>(target)->handle() : Handle{}) {}
    Ref(T& target) : handle_(static_cast<const Object&>(target).handle()) {}

    /// Builds a reference from a raw handle. The caller vouches that the handle names a T.
    static Ref fromHandle(Handle handle) {
        Ref r;
        r.handle_ = handle;
        return r;
    }

    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    T* get() const { return static_cast<T*>(HandleTable::instance().resolve(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    Handle handle() const { return handle_; }
    void reset() { handle_ = {}; }

    bool operator==(const Ref& other) const { return handle_ == other.handle_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    Handle handle_;
};

}  // namespace platform
