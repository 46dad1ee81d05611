// Reads the 16-bit PCM WAV files that speech synthesisers and editors write, for the tool's
// voice processing. Anything else is refused with a reason rather than misread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace synth {

struct WavData {
    uint32_t sampleRate = 0;
    /// The first channel, scaled to -1..1.
    std::vector<double> samples;
};

namespace detail {

inline uint32_t getU32(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

inline uint16_t getU16(const std::vector<unsigned char>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace detail

/// Fills `out` from `path`; false and one readable line in `error` when the file is missing,
/// damaged or in another format.
inline bool readWav16(const std::filesystem::path& path, WavData& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path.string();
        return false;
    }
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = path.string() + " is not a WAV file";
        return false;
    }
    uint16_t channels = 0;
    uint16_t bits = 0;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string tag(b.begin() + static_cast<std::ptrdiff_t>(at),
                              b.begin() + static_cast<std::ptrdiff_t>(at + 4));
        size_t size = detail::getU32(b, at + 4);
        const size_t body = at + 8;
        // Streaming writers leave the size of the last chunk unset; take what the file holds.
        if (size > b.size() - body) {
            size = b.size() - body;
        }
        if (tag == "fmt " && size >= 16) {
            if (detail::getU16(b, body) != 1) {
                error = path.string() + " is not integer PCM";
                return false;
            }
            channels = detail::getU16(b, body + 2);
            out.sampleRate = detail::getU32(b, body + 4);
            bits = detail::getU16(b, body + 14);
            haveFormat = true;
        } else if (tag == "data") {
            if (!haveFormat || bits != 16 || channels == 0 || out.sampleRate == 0) {
                error = path.string() + " is not 16-bit PCM with a rate and channels";
                return false;
            }
            const size_t frameBytes = 2u * channels;
            out.samples.clear();
            for (size_t i = body; i + frameBytes <= body + size; i += frameBytes) {
                out.samples.push_back(static_cast<int16_t>(detail::getU16(b, i)) / 32768.0);
            }
            return true;
        }
        at = body + size + (size & 1);
    }
    error = path.string() + " has no sample data";
    return false;
}

}  // namespace synth
