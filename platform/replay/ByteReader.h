#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

/// Reads what ByteWriter wrote. Never reads past the end: a short or broken buffer sets `ok()`
/// to false and every later read returns 0 or empty, so a decoder checks once at the end of a
/// section instead of after every number.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}

    std::uint8_t u8();
    std::uint64_t varint();
    std::int64_t svarint();
    std::uint16_t u16();
    std::uint32_t u32();
    std::uint64_t u64();
    float f32();
    double f64();
    /// Refuses (fails the reader) a length past the end or past `maxLength`.
    std::string text(std::size_t maxLength = 1 << 24);
    /// A varint that must be at most `max` (counts and indices from the file).
    std::uint64_t count(std::uint64_t max);

    bool ok() const { return ok_; }
    bool atEnd() const { return p_ == end_; }
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - p_); }
    void fail() { ok_ = false; }

private:
    bool need(std::size_t n);

    const std::uint8_t* p_;
    const std::uint8_t* end_;
    bool ok_ = true;
};

}  // namespace platform
