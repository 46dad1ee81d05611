// The replay file reader (.mpreplay). Each input is read as it is (a damaged file: its checksums
// refuse it), and again with every section's checksum made to match (a file that is whole but
// not one this build wrote), so the decoding behind the checksums is reached. A refusal is one
// short line; what is accepted writes back to bytes that read the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/replay/ByteReader.h"
#include "platform/replay/Crc32.h"
#include "platform/replay/ReplayFile.h"

namespace {

constexpr std::size_t kPreamble = sizeof platform::replay_format::kMagic + 1;

// Walks the sections as the reader does and rewrites each one's checksum; stops where a section
// runs past the end.
void reseal(std::vector<std::uint8_t>& bytes) {
    std::size_t pos = kPreamble;
    while (pos < bytes.size()) {
        platform::ByteReader lead(bytes.data() + pos, bytes.size() - pos);
        const std::uint8_t kind = lead.u8();
        const std::uint64_t length = lead.varint();
        if (!lead.ok() || length > lead.remaining() || lead.remaining() - length < 4) {
            return;
        }
        const std::size_t start = bytes.size() - lead.remaining();
        const auto n = static_cast<std::size_t>(length);
        std::uint32_t crc = platform::Crc32::of(&kind, 1);
        crc = platform::Crc32::of(bytes.data() + start, n, crc);
        for (int i = 0; i < 4; ++i) {
            bytes[start + n + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(crc >> (8 * i));
        }
        pos = start + n + 4;
    }
}

void readOnce(const std::vector<std::uint8_t>& bytes) {
    platform::ReplayFile file;
    std::string error;
    if (!platform::ReplayFile::parse(bytes, "replays/fuzz.mpreplay", file, error)) {
        fuzz::expectOneLine(error);
        if (!error.starts_with("replays/fuzz.mpreplay")) {
            __builtin_trap();  // the line names the file
        }
        return;
    }
    // Written again, it must read again, and write the very same bytes a second time.
    const std::vector<std::uint8_t> written = file.serialize();
    platform::ReplayFile again;
    if (!platform::ReplayFile::parse(written, "again.mpreplay", again, error) ||
        again.serialize() != written || again.frames.size() != file.frames.size()) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    readOnce(bytes);
    if (bytes.size() > kPreamble) {
        reseal(bytes);
        readOnce(bytes);
    }
    return 0;
}
