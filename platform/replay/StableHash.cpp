/*
 * Hashes a stream of bytes whose digest doesn't depend on how the stream was cut into calls.
 * bytes() gathers input into 8-byte words and keeps an unfinished one in the tail; the typed
 * methods all feed through it, and digest() mixes in the tail and length without changing the
 * object, so more can be added afterwards.
 */
#include "platform/replay/StableHash.h"

#include <bit>
#include <cstring>

namespace platform {
namespace {

constexpr std::uint64_t kMul1 = 0x87c37b91114253d5ull;
constexpr std::uint64_t kMul2 = 0x4cf5ad432745937full;

// MurmurHash3's 64-bit finalizer: each step can be reversed, so different inputs never collide
// here.
std::uint64_t fmix(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    k *= 0xc4ceb9fe1a85ec53ull;
    k ^= k >> 33;
    return k;
}

std::uint64_t loadLittle(const unsigned char* p) {
    std::uint64_t w = 0;
    for (int i = 7; i >= 0; --i) {
        w = (w << 8) | p[i];
    }
    return w;
}

}  // namespace

void StableHash::word(std::uint64_t w) {
    w *= kMul1;
    w = std::rotl(w, 31);
    w *= kMul2;
    state_ ^= w;
    state_ = std::rotl(state_, 27) * 5 + 0x52dce729;
}

StableHash& StableHash::bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    length_ += size;
    // Finish a word begun by an earlier call first.
    while (tailBytes_ != 0 && size > 0) {
        tail_ |= static_cast<std::uint64_t>(*p++) << (8 * tailBytes_);
        --size;
        if (++tailBytes_ == 8) {
            word(tail_);
            tail_ = 0;
            tailBytes_ = 0;
        }
    }
    while (size >= 8) {
        word(loadLittle(p));
        p += 8;
        size -= 8;
    }
    while (size > 0) {
        tail_ |= static_cast<std::uint64_t>(*p++) << (8 * tailBytes_);
        ++tailBytes_;
        --size;
    }
    return *this;
}

StableHash& StableHash::u64(std::uint64_t value) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    return bytes(b, sizeof b);
}

// Bits tell 0.0f from -0.0f, which compare equal as numbers.
StableHash& StableHash::f32(float value) {
    return u64(std::bit_cast<std::uint32_t>(value));
}

StableHash& StableHash::f64(double value) {
    return u64(std::bit_cast<std::uint64_t>(value));
}

StableHash& StableHash::text(std::string_view value) {
    u64(value.size());
    return bytes(value.data(), value.size());
}

std::uint64_t StableHash::digest() const {
    std::uint64_t h = state_;
    if (tailBytes_ != 0) {
        std::uint64_t w = tail_ * kMul1;
        w = std::rotl(w, 31) * kMul2;
        h ^= w;
    }
    // Without the length, a trailing zero byte would leave the tail's value, and so the digest,
    // unchanged.
    h ^= length_;
    return fmix(h);
}

std::uint64_t StableHash::combine(std::uint64_t a, std::uint64_t b) {
    return fmix(a ^ (fmix(b) + 0x9e3779b97f4a7c15ull + (a << 6) + (a >> 2)));
}

}  // namespace platform
