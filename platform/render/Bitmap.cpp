#include "platform/render/Bitmap.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

// Debian's libstb already carries the stb_image and stb_image_write code (it comes in through
// imgui's pkg-config file), so only the declarations are wanted here.
#include <stb_image.h>
#include <stb_image_write.h>

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace platform {
namespace {

// The JPEG decoder builds each Huffman table from sixteen counts without checking that they add
// up to no more than the 256 codes a table holds, and writes past the table when they do (into
// the rest of its state). So every table of a JPEG is checked first: its segments in order, and
// the coded data between scans skipped up to the next marker, as the decoder finds them. Bytes
// past the end count as zeros, as the decoder reads them.
bool huffmanTablesFit(const std::uint8_t* d, std::size_t n, std::string& error) {
    // The decoder takes any run of 0xFF fill bytes before a marker, the first one too.
    std::size_t i = 0;
    while (i < n && d[i] == 0xFF) {
        ++i;
    }
    if (i == 0 || i >= n || d[i] != 0xD8) {
        return true;  // not a JPEG
    }
    ++i;
    auto at = [&](std::size_t k) -> unsigned { return k < n ? d[k] : 0; };
    while (i + 1 < n) {
        if (d[i] != 0xFF) {
            ++i;  // not a marker: the decoder looks on for one
            continue;
        }
        const unsigned marker = d[i + 1];
        if (marker == 0xFF || marker == 0x00 || marker == 0x01 || marker == 0xD8 ||
            (marker >= 0xD0 && marker <= 0xD7)) {
            ++i;  // fill bytes, stuffing, and markers without a length
            continue;
        }
        if (marker == 0xD9) {
            return true;  // the end of the picture
        }
        const std::size_t start = i + 2;
        const std::size_t length = (at(start) << 8) | at(start + 1);
        if (marker == 0xC4) {
            // Tables one after another, each a class and index byte, sixteen counts and the
            // codes they count.
            std::size_t p = start + 2;
            while (p < start + length) {
                unsigned codes = 0;
                for (std::size_t k = 1; k <= 16; ++k) {
                    codes += at(p + k);
                }
                if (codes > 256) {
                    error = "a Huffman table of " + std::to_string(codes) +
                            " codes, more than the 256 a table holds (a damaged picture)";
                    return false;
                }
                p += 17 + codes;
            }
        }
        i = start + std::max<std::size_t>(length, 2);
        if (marker == 0xDA) {
            // A scan's coded data: up to the next marker that is not stuffing or a restart.
            while (i + 1 < n &&
                   !(d[i] == 0xFF && d[i + 1] != 0x00 && !(d[i + 1] >= 0xD0 && d[i + 1] <= 0xD7))) {
                ++i;
            }
        }
    }
    return true;
}

}  // namespace

Bitmap::Bitmap(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0) {}

bool Bitmap::hasTransparency() const {
    for (std::size_t i = 3; i < pixels_.size(); i += 4) {
        if (pixels_[i] != 255) {
            return true;
        }
    }
    return false;
}

void Bitmap::flipRows() {
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    std::vector<std::uint8_t> tmp(stride);
    for (int y = 0; y < height_ / 2; ++y) {
        std::uint8_t* a = row(y);
        std::uint8_t* b = row(height_ - 1 - y);
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

bool Bitmap::probe(const std::uint8_t* data, std::size_t size, int& w, int& h, std::string& error) {
    if (size == 0 || size > static_cast<std::size_t>(INT32_MAX)) {
        error = "empty or oversized picture data";
        return false;
    }
    // The decoder also reads formats no texture of the game comes in, and its readers of them
    // have faults of their own (a PNM header's numbers overflow): those are refused unread.
    static constexpr struct {
        const char* magic;
        std::size_t length;
        const char* name;
    } kUnused[] = {{"P1", 2, "PNM"},
                   {"P2", 2, "PNM"},
                   {"P3", 2, "PNM"},
                   {"P4", 2, "PNM"},
                   {"P5", 2, "PNM"},
                   {"P6", 2, "PNM"},
                   {"8BPS", 4, "PSD"},
                   {"GIF8", 4, "GIF"},
                   {"#?RADIANCE", 10, "HDR"},
                   {"#?RGBE", 6, "HDR"},
                   {"\x53\x80\xF6\x34", 4, "PIC"}};
    for (const auto& format : kUnused) {
        if (size >= format.length && std::memcmp(data, format.magic, format.length) == 0) {
            error = std::string("a ") + format.name +
                    " picture; the game reads PNG, JPEG, TGA and BMP pictures";
            return false;
        }
    }
    if (!huffmanTablesFit(data, size, error)) {
        return false;
    }
    w = h = 0;
    int channels = 0;
    // The size a header claims is checked before anything is decoded: a few bytes can claim a
    // picture of gigabytes, which the decoder would allocate and fill. No format packs pixels
    // tighter than zlib's best (about a thousand bytes out for one in), so a picture larger
    // than that for its file is damaged.
    if (stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &channels) != 0) {
        if (w > kMaxSide || h > kMaxSide) {
            error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than the " + std::to_string(kMaxSide) + " x " +
                    std::to_string(kMaxSide) + " a picture may have";
            return false;
        }
        const std::uint64_t pixelBytes = std::uint64_t(w) * std::uint64_t(h) * 4;
        if (pixelBytes > (std::uint64_t(1) << 20) + std::uint64_t(size) * kMaxExpansion) {
            error = "its header claims " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, more than its " + std::to_string(size) +
                    " bytes can hold (a damaged picture)";
            return false;
        }
    }
    return true;
}

bool Bitmap::decode(const std::uint8_t* data, std::size_t size, Bitmap& out, std::string& error) {
    int w = 0, h = 0, channels = 0;
    if (!probe(data, size, w, h, error)) {
        return false;
    }
    stbi_uc* decoded =
        stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &channels, STBI_rgb_alpha);
    if (decoded == nullptr) {
        const char* reason = stbi_failure_reason();
        // The decoder may quote bytes of the file in its reason (the name of a chunk it does
        // not know).
        error = "not a readable picture (" + Log::printable(reason ? reason : "unknown", 100) + ")";
        return false;
    }
    // The decoder hands back a picture of no pixels for some headers (a PNM of height 0).
    if (w <= 0 || h <= 0) {
        stbi_image_free(decoded);
        error = "a picture of " + std::to_string(w) + " x " + std::to_string(h) +
                " pixels, which has nothing to show";
        return false;
    }
    out = Bitmap(w, h);
    std::memcpy(out.pixels_.data(), decoded, out.pixels_.size());
    stbi_image_free(decoded);
    return true;
}

bool Bitmap::load(const std::filesystem::path& file, Bitmap& out, std::string& error) {
    // Read with a limit, so that a folder, a device or an endless file in a picture's place is
    // one clear line.
    std::string bytes;
    if (!TextFile::read(file, file.string(), kMaxFileBytes, bytes, error)) {
        return false;
    }
    std::string why;
    if (!decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), out, why)) {
        error = Log::printable(file.string(), 512) + ": " + why;
        return false;
    }
    return true;
}

bool Bitmap::savePng(const std::filesystem::path& file, std::string& error) const {
    if (empty()) {
        error = file.string() + ": nothing to save (empty picture)";
        return false;
    }
    std::vector<std::uint8_t> encoded;
    auto sink = [](void* context, void* data, int size) {
        auto* v = static_cast<std::vector<std::uint8_t>*>(context);
        auto* p = static_cast<std::uint8_t*>(data);
        v->insert(v->end(), p, p + size);
    };
    if (stbi_write_png_to_func(sink, &encoded, width_, height_, 4, pixels_.data(), width_ * 4) ==
        0) {
        error = file.string() + ": the PNG encoder failed";
        return false;
    }
    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            error = file.string() + ": cannot make the folder (" + ec.message() + ")";
            return false;
        }
    }
    std::ofstream outFile(file, std::ios::binary | std::ios::trunc);
    if (!outFile) {
        error = file.string() + ": cannot write (" + std::strerror(errno) + ")";
        return false;
    }
    outFile.write(reinterpret_cast<const char*>(encoded.data()),
                  static_cast<std::streamsize>(encoded.size()));
    outFile.close();
    if (!outFile) {
        error = file.string() + ": writing failed (disk full?)";
        return false;
    }
    return true;
}

}  // namespace platform
