#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

/// A 64-bit hash that gives the same value on every run and every machine (no seed, no
/// pointers, little-endian words), for recordings: the content's fingerprint, the game state at
/// a checkpoint. Eight bytes at a time, so hashing the content folder costs a few milliseconds.
/// Not a defence against someone forging a file on purpose; a checksum against damage and a
/// compact picture of the state.
class StableHash {
public:
    StableHash& bytes(const void* data, std::size_t size);
    StableHash& u64(std::uint64_t value);
    StableHash& i64(std::int64_t value) { return u64(static_cast<std::uint64_t>(value)); }
    /// The float's bits: a replay that lands on 0.1f + 1e-9 is a different state.
    StableHash& f32(float value);
    StableHash& f64(double value);
    /// The length first, so "ab"+"c" and "a"+"bc" differ.
    StableHash& text(std::string_view value);

    std::uint64_t digest() const;

    /// Mixes two hashes into one (order matters).
    static std::uint64_t combine(std::uint64_t a, std::uint64_t b);

private:
    void word(std::uint64_t w);

    std::uint64_t state_ = 0x9e3779b97f4a7c15ull;
    std::uint64_t tail_ = 0;
    std::size_t tailBytes_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace platform
