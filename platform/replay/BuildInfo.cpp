/*
 * Builds the running program's identity once: a label ending in the commit macro, then a hash of
 * that label followed by the bytes behind /proc/self/exe.
 */
#include "platform/replay/BuildInfo.h"

#include <fstream>
#include <vector>

#include "platform/replay/StableHash.h"

#ifndef MP_BUILD_COMMIT
#define MP_BUILD_COMMIT "unknown"
#endif

namespace platform {

const BuildInfo& BuildInfo::current() {
    static const BuildInfo info = [] {
        BuildInfo b;
        b.label = std::string("moto-pursuit ") + MP_BUILD_COMMIT;
        StableHash hash;
        hash.text(b.label);
        std::ifstream in("/proc/self/exe", std::ios::binary);
        std::vector<char> buffer(1 << 20);
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            // The last read comes up short, so gcount(), not the buffer size, says how much to
            // hash.
            hash.bytes(buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
        b.binary = hash.digest();
        return b;
    }();
    return info;
}

}  // namespace platform
