#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

/// A fast, stable 64-bit hash of bytes, the same on every run and machine of one byte order. It
/// keys the navigation cache and checks its files for damage; it is no defence against someone
/// who forges a file on purpose.
class NavHasher {
public:
    void add(const void* data, std::size_t size);
    template <class T>
    void addValue(const T& value) {
        add(&value, sizeof(T));
    }
    template <class T>
    void addVector(const std::vector<T>& values) {
        addValue(static_cast<std::uint64_t>(values.size()));
        add(values.data(), values.size() * sizeof(T));
    }
    std::uint64_t digest() const;

    static std::uint64_t of(const void* data, std::size_t size);

private:
    std::uint64_t state_ = 0x6a09e667f3bcc908ull;
    std::uint64_t length_ = 0;
};

}  // namespace platform
