#pragma once

#include "platform/core/Handle.h"

namespace platform {

/// Base of everything a handle can name: scene objects, nodes and components. Taking a slot in
/// the handle table at birth and giving it back at death is all it does.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { HandleTable::instance().release(handle_); }

    Handle handle() const { return handle_; }

protected:
    Object() : handle_(HandleTable::instance().allocate(this)) {}

private:
    Handle handle_;
};

}  // namespace platform
