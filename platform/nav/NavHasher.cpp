/*
 * Folds bytes eight at a time into a running 64-bit state and mixes in the total length at the
 * end. Where the calls split the data matters: two adds of 4 bytes hash differently from one add
 * of 8.
 */
#include "platform/nav/NavHasher.h"

#include <cstring>

namespace platform {
namespace {

std::uint64_t mix(std::uint64_t x) {
    // The finaliser of splitmix64: every input bit reaches every output bit.
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

}  // namespace

void NavHasher::add(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        state_ = mix(state_ ^ word) + 0x9e3779b97f4a7c15ull;
    }
    if (i < size) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, size - i);
        // The tail's length, 1 to 7, goes in too, so a zero byte at the end still changes the
        // state.
        state_ = mix(state_ ^ word ^ (std::uint64_t(size - i) << 59)) + 0x9e3779b97f4a7c15ull;
    }
    length_ += size;
}

std::uint64_t NavHasher::digest() const {
    return mix(state_ ^ mix(length_));
}

std::uint64_t NavHasher::of(const void* data, std::size_t size) {
    NavHasher h;
    h.add(data, size);
    return h.digest();
}

}  // namespace platform
