// Minimal RIFF/WAVE writer for 16-bit PCM, the one format the game's audio loader is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace synth {

namespace detail {

inline void putU16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

inline void putU32(std::vector<char>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
}

inline void putTag(std::vector<char>& out, const char (&tag)[5]) {
    // One byte at a time: GCC 12 takes a range insert right after reserve() for an overflow.
    for (int i = 0; i < 4; ++i) {
        out.push_back(tag[i]);
    }
}

}  // namespace detail

/// The complete bytes of a WAV file holding interleaved 16-bit samples. Written
/// little-endian byte by byte, so the file is the same whatever machine builds the tool.
inline std::vector<char> encodeWav16(const std::vector<int16_t>& samples, uint32_t sampleRate,
                                     uint16_t channels) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
    const uint16_t blockAlign = static_cast<uint16_t>(channels * sizeof(int16_t));
    std::vector<char> out;
    out.reserve(44 + dataBytes);
    detail::putTag(out, "RIFF");
    detail::putU32(out, 36 + dataBytes);
    detail::putTag(out, "WAVE");
    detail::putTag(out, "fmt ");
    detail::putU32(out, 16);
    detail::putU16(out, 1);  // integer PCM
    detail::putU16(out, channels);
    detail::putU32(out, sampleRate);
    detail::putU32(out, sampleRate * blockAlign);
    detail::putU16(out, blockAlign);
    detail::putU16(out, 16);
    detail::putTag(out, "data");
    detail::putU32(out, dataBytes);
    for (int16_t s : samples) {
        detail::putU16(out, static_cast<uint16_t>(s));
    }
    return out;
}

/// Writes `bytes` to `path` through a temporary file in the same folder and a rename, so a
/// full disk or a crash halfway never leaves a truncated clip where a good one used to be.
/// Returns false and fills `error` with one readable line when anything fails.
inline bool writeFileAtomically(const std::filesystem::path& path, const std::vector<char>& bytes,
                                std::string& error) {
    std::filesystem::path temp = path;
    temp += ".tmp";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot create " + temp.string();
            return false;
        }
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.flush();
        if (!file) {
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            error = "cannot write " + temp.string() + " (disk full?)";
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        error = "cannot replace " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace synth
