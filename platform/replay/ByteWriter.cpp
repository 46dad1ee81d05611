/*
 * Encodes values onto the end of one growing buffer, in the layout ByteReader takes apart. No type
 * tags are stored, so the reader must ask for the same types in the same order.
 */
#include "platform/replay/ByteWriter.h"

#include <bit>

namespace platform {

void ByteWriter::varint(std::uint64_t v) {
    while (v >= 0x80) {
        // The cast keeps eight bits and the set top bit says more follow: 300 becomes 0xAC 0x02.
        bytes_.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    bytes_.push_back(static_cast<std::uint8_t>(v));
}

void ByteWriter::svarint(std::int64_t v) {
    // The shift by 63 gives all ones for a negative: -2 becomes -4 ^ -1 = 3.
    varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}

void ByteWriter::u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v));
    u8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void ByteWriter::u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

void ByteWriter::f32(float v) {
    u32(std::bit_cast<std::uint32_t>(v));
}

void ByteWriter::f64(double v) {
    u64(std::bit_cast<std::uint64_t>(v));
}

void ByteWriter::text(std::string_view v) {
    varint(v.size());
    raw(v.data(), v.size());
}

void ByteWriter::raw(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
}

}  // namespace platform
