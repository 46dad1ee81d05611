#pragma once

#include <stdexcept>
#include <string>

#include "platform/core/Component.h"

namespace test {

/// A registered field of a component by its name, as scene files and play scripts reach it
/// (private ones included).
template <class V>
V& field(platform::Component& c, const std::string& name) {
    const platform::FieldDesc* f = c.typeDesc().findField(name);
    if (f == nullptr) {
        throw std::runtime_error(c.typeDesc().name() + " has no field " + name);
    }
    return *static_cast<V*>(f->address(&c));
}

}  // namespace test
