#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Appends the pieces of a replay file to a byte buffer: LEB128 varints (small numbers take one
/// byte), zigzag for signed numbers, fixed little-endian words for hashes and exact floats.
class ByteWriter {
public:
    void u8(std::uint8_t v) { bytes_.push_back(v); }
    void varint(std::uint64_t v);
    /// Zigzag: -1 and 1 both take one byte.
    void svarint(std::int64_t v);
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void u64(std::uint64_t v);
    /// The float's bits, exactly.
    void f32(float v);
    void f64(double v);
    /// Length, then the bytes.
    void text(std::string_view v);
    void raw(const void* data, std::size_t size);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::size_t size() const { return bytes_.size(); }
    void clear() { bytes_.clear(); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace platform
