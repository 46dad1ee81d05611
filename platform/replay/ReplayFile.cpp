/*
 * Converts between a replay held in memory and the bytes of its file. Writing goes through
 * serialize, which wraps the header, the blocks of frames and the end in checksummed sections.
 * Reading loads the whole file, then walks the sections in order and stops with one message at the
 * first thing that does not fit. Frames are coded relative to earlier ones, so each direction
 * carries one codec's state from block to block. The recorder builds its own bytes from the same
 * preamble and section helpers, so both ways of writing share one layout.
 */
#include "platform/replay/ReplayFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/replay/ByteReader.h"
#include "platform/replay/ByteWriter.h"
#include "platform/replay/Crc32.h"
#include "platform/replay/ReplayCodec.h"

namespace platform {
namespace {

// Larger than any recording the game makes in a day; a bigger "replay" is something else.
constexpr std::uintmax_t kMaxFileBytes = 1ull << 30;

// Both ends are inclusive: first 241 with count 240 gives "frames 241-480". A count of 0 or 1
// names one frame, which also keeps the last number from falling below the first.
std::string frameRange(std::uint64_t first, std::uint64_t count) {
    if (count <= 1) {
        return "frame " + std::to_string(first);
    }
    return "frames " + std::to_string(first) + "-" + std::to_string(first + count - 1);
}

}  // namespace

std::vector<std::uint8_t> ReplayFile::preamble() {
    std::vector<std::uint8_t> out(std::begin(replay_format::kMagic),
                                  std::end(replay_format::kMagic));
    // The version is the single byte right after the magic; parse looks for it at that index.
    out.push_back(replay_format::kVersion);
    return out;
}

// The checksum covers the kind and the payload but not the length. A wrong length still shows when
// read, because the checksum is then taken over other bytes or the section runs past the end of
// the file.
std::vector<std::uint8_t> ReplayFile::section(std::uint8_t kind,
                                              const std::vector<std::uint8_t>& payload) {
    ByteWriter w;
    w.u8(kind);
    w.varint(payload.size());
    w.raw(payload.data(), payload.size());
    // The CRC of the kind byte is the starting value for the payload's CRC. parse has to chain
    // them in the same order to get the same number.
    std::uint32_t crc = Crc32::of(&kind, 1);
    crc = Crc32::of(payload.data(), payload.size(), crc);
    w.u32(crc);
    return std::move(w.bytes());
}

std::vector<std::uint8_t> ReplayFile::serialize() const {
    std::vector<std::uint8_t> out = preamble();
    auto append = [&out](const std::vector<std::uint8_t>& bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
    };
    ByteWriter head;
    ReplayCodec::writeHeader(head, header);
    append(section(replay_format::kHeader, head.bytes()));
    // One codec for all blocks: texts already written and the last frame length carry over from
    // block to block. A new codec per block would no longer match the reader.
    ReplayCodec codec(header.frameStep);
    for (std::size_t first = 0; first < frames.size(); first += replay_format::kFramesPerBlock) {
        // The last block takes what is left: 500 frames make blocks of 240, 240 and 20. With no
        // frames there is no block at all.
        const std::size_t count =
            std::min<std::size_t>(replay_format::kFramesPerBlock, frames.size() - first);
        ByteWriter block;
        // Frames are numbered from 1 in the file, so full blocks begin at 1, 241, 481. parse uses
        // this number to check the order.
        block.varint(first + 1);
        block.varint(count);
        for (std::size_t i = first; i < first + count; ++i) {
            codec.writeFrame(block, frames[i]);
        }
        append(section(replay_format::kFrames, block.bytes()));
    }
    ByteWriter tail;
    ReplayCodec::writeEnd(tail, end);
    append(section(replay_format::kEnd, tail.bytes()));
    return out;
}

bool ReplayFile::write(const std::filesystem::path& file, std::string& error) const {
    const std::vector<std::uint8_t> bytes = serialize();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test comes after it: a failed open, write or
    // flush all leave the stream in a failed state.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

bool ReplayFile::read(const std::filesystem::path& file, ReplayFile& out, std::string& error) {
    std::error_code ec;
    const std::string shown = file.string();
    auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        error = "cannot read " + shown + ": " + ec.message();
        return false;
    }
    // Tested before the buffer is allocated, so a huge file costs no memory. The shift turns bytes
    // into MB: 2147483648 bytes are shown as 2048 MB.
    if (size > kMaxFileBytes) {
        error = shown + " is not a replay file (it is " + std::to_string(size >> 20) + " MB)";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // A short read also fails the stream, so a file that shrank since its size was taken is
    // refused. An empty file passes here and is turned away by parse.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot read " + shown;
        return false;
    }
    return parse(bytes, shown, out, error);
}

bool ReplayFile::parse(const std::vector<std::uint8_t>& bytes, const std::string& shown,
                       ReplayFile& out, std::string& error) {
    // Starts from an empty replay, so nothing of an earlier read remains. On failure the sections
    // decoded so far stay in out; only a true result means it is complete.
    out = ReplayFile{};
    const std::vector<std::uint8_t> head = preamble();
    // The size test covers the magic and the version byte, which makes reading the version below
    // stay in range. Only the magic is compared here, so that another version gets its own
    // message.
    if (bytes.size() < head.size() ||
        std::memcmp(bytes.data(), head.data(), sizeof replay_format::kMagic) != 0) {
        error = shown + " is not a replay file";
        return false;
    }
    if (bytes[sizeof replay_format::kMagic] != replay_format::kVersion) {
        error = shown + " is a replay of format " +
                std::to_string(bytes[sizeof replay_format::kMagic]) + "; this build reads format " +
                std::to_string(replay_format::kVersion);
        return false;
    }
    std::size_t pos = head.size();
    bool haveHeader = false;
    bool haveEnd = false;
    ReplayCodec codec;
    std::uint64_t nextFrame = 1;
    while (pos < bytes.size()) {
        if (haveEnd) {
            error = shown + " is damaged: there is data after its end";
            return false;
        }
        ByteReader lead(bytes.data() + pos, bytes.size() - pos);
        const std::uint8_t kind = lead.u8();
        const std::uint64_t length = lead.varint();
        // What lead has consumed is the kind and the length, so this is where the payload begins:
        // with a length that took two bytes, pos + 3.
        const std::size_t start = pos + (bytes.size() - pos - lead.remaining());
        // The 4 bytes are the checksum after the payload. Length is compared with the remaining
        // bytes first, so the subtraction cannot wrap below zero. With 10 bytes left, a length of
        // 6 fits and a length of 7 is cut short.
        if (!lead.ok() || length > lead.remaining() || lead.remaining() - length < 4) {
            if (!haveHeader) {
                error = shown + " is damaged: its header is cut short";
            } else {
                error = shown + " ends after frame " + std::to_string(nextFrame - 1) +
                        ": the recording was cut short (the game stopped before it was closed)";
            }
            return false;
        }
        const std::uint8_t* body = bytes.data() + start;
        const auto size = static_cast<std::size_t>(length);
        ByteReader tail(body + size, 4);
        const std::uint32_t stored = tail.u32();
        // Moved past the checksum before decoding, so the header branch can simply continue with
        // the next section.
        pos = start + size + 4;
        std::uint32_t crc = Crc32::of(&kind, 1);
        crc = Crc32::of(body, size, crc);
        const std::string where = !haveHeader ? std::string("its header")
                                  : kind == replay_format::kEnd
                                      ? std::string("its end")
                                      : "the frames after frame " + std::to_string(nextFrame - 1);
        if (crc != stored) {
            // The wording follows the subject: "its header fails", "its end fails", but "the
            // frames after frame 240 fail".
            error = shown + " is damaged: " + where + " fail" +
                    (haveHeader && kind != replay_format::kEnd ? "" : "s") + " the checksum";
            return false;
        }
        ByteReader in(body, size);
        // The first section has to be the header. A second one later on matches neither kind below
        // and is refused as unknown.
        if (!haveHeader) {
            if (kind != replay_format::kHeader || !ReplayCodec::readHeader(in, out.header)) {
                error = shown + " is damaged: its header cannot be read";
                return false;
            }
            haveHeader = true;
            // Frame lengths may be stored as "the engine's frame step", so the codec is rebuilt
            // with the recorded step before it reads a frame.
            codec = ReplayCodec(out.header.frameStep);
            continue;
        }
        if (kind == replay_format::kFrames) {
            std::uint64_t first = in.varint();
            std::uint64_t count = in.count(1 << 24);
            // A missing, repeated or swapped block can have a correct checksum; its first frame
            // number gives it away. The codec relies on this order too.
            if (!in.ok() || first != nextFrame) {
                error = shown + " is damaged: " + where + " are out of order";
                return false;
            }
            for (std::uint64_t i = 0; i < count; ++i) {
                ReplayFrame f;
                if (!codec.readFrame(in, f)) {
                    error = shown + " is damaged: " + frameRange(first, count) +
                            " cannot be read (at frame " + std::to_string(first + i) + ")";
                    return false;
                }
                out.frames.push_back(std::move(f));
            }
            // Bytes left over mean that the count and the payload disagree, even though each frame
            // could be read.
            if (!in.atEnd()) {
                error = shown + " is damaged: " + frameRange(first, count) + " cannot be read";
                return false;
            }
            nextFrame += count;
        } else if (kind == replay_format::kEnd) {
            // The end repeats the number of frames as a cross-check on the blocks, and watchFrom
            // may be anything from 0 to that number.
            if (!ReplayCodec::readEnd(in, out.end) || out.end.frames != out.frames.size() ||
                out.end.watchFrom > out.end.frames) {
                error = shown + " is damaged: its end cannot be read";
                return false;
            }
            haveEnd = true;
        } else {
            error = shown + " is damaged: " + where + " are of an unknown kind";
            return false;
        }
    }
    if (!haveHeader) {
        error = shown + " is damaged: it has no header";
        return false;
    }
    // A file can break off exactly between two sections. Every section in it is then whole, and
    // only the absent end shows the cut.
    if (!haveEnd) {
        error = shown + " ends after frame " + std::to_string(nextFrame - 1) +
                ": the recording was cut short (the game stopped before it was closed)";
        return false;
    }
    return true;
}

}  // namespace platform
