#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

/// CRC-32 (the polynomial of zip and PNG), to tell a damaged section of a replay file.
class Crc32 {
public:
    static std::uint32_t of(const void* data, std::size_t size, std::uint32_t crc = 0);
};

}  // namespace platform
