/*
 * Decodes little-endian words, varints and length-prefixed text from a buffer it does not own.
 * Reads pass through need(), which checks the space left and latches ok_ to false at the first
 * shortfall, so later reads give zero without moving p_.
 */
#include "platform/replay/ByteReader.h"

#include <bit>

namespace platform {

bool ByteReader::need(std::size_t n) {
    if (!ok_ || static_cast<std::size_t>(end_ - p_) < n) {
        ok_ = false;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() {
    return need(1) ? *p_++ : 0;
}

// Takes seven bits a byte, lowest group first: 0xAC 0x02 gives 44 | (2 << 7) = 300.
std::uint64_t ByteReader::varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (!need(1)) {
            return 0;
        }
        std::uint8_t b = *p_++;
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if ((b & 0x80) == 0) {
            return v;
        }
    }
    ok_ = false;  // more than ten bytes: not a number this writer makes
    return 0;
}

std::int64_t ByteReader::svarint() {
    std::uint64_t z = varint();
    // Undoes the zigzag: z = 3 gives 1 ^ -1 = -2, z = 4 gives 2.
    return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
}

std::uint16_t ByteReader::u16() {
    if (!need(2)) {
        return 0;
    }
    std::uint16_t v = static_cast<std::uint16_t>(p_[0] | (p_[1] << 8));
    p_ += 2;
    return v;
}

std::uint32_t ByteReader::u32() {
    if (!need(4)) {
        return 0;
    }
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | p_[i];
    }
    p_ += 4;
    return v;
}

std::uint64_t ByteReader::u64() {
    if (!need(8)) {
        return 0;
    }
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) {
        v = (v << 8) | p_[i];
    }
    p_ += 8;
    return v;
}

float ByteReader::f32() {
    return std::bit_cast<float>(u32());
}

double ByteReader::f64() {
    return std::bit_cast<double>(u64());
}

std::string ByteReader::text(std::size_t maxLength) {
    std::uint64_t n = varint();
    // Checked before the string is built, so a damaged length cannot allocate more than the bytes
    // that are left.
    if (n > maxLength || !need(static_cast<std::size_t>(n))) {
        ok_ = false;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(p_), static_cast<std::size_t>(n));
    p_ += n;
    return s;
}

std::uint64_t ByteReader::count(std::uint64_t max) {
    std::uint64_t n = varint();
    if (n > max) {
        ok_ = false;
        return 0;
    }
    return n;
}

}  // namespace platform
