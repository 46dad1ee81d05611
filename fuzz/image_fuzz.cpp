// The picture decoder textures are made from (PNG, JPEG, TGA, BMP through stb_image): a refusal is
// one short line, a picture whose header claims more pixels than its bytes can hold is refused
// before anything is allocated, and what is accepted is a whole picture of a size a texture
// may have.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/render/Bitmap.h"

namespace {
constexpr long long kMaxFuzzPixels = 512 * 512;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A picture of a million pixels takes most of a second to decode under the sanitizers, which
    // would read as a hang; the decoder's paths are the same for a small one.
    int w = 0, h = 0;
    std::string why;
    if (platform::Bitmap::probe(data, size, w, h, why) &&
        static_cast<long long>(w) * h > kMaxFuzzPixels) {
        return 0;
    }
    platform::Bitmap bitmap;
    std::string error;
    if (!platform::Bitmap::decode(data, size, bitmap, error)) {
        fuzz::expectOneLine(error);
        if (!bitmap.empty()) {
            __builtin_trap();  // a refusal gives nothing
        }
        return 0;
    }
    w = bitmap.width();
    h = bitmap.height();
    if (w <= 0 || h <= 0 || w > platform::Bitmap::kMaxSide || h > platform::Bitmap::kMaxSide ||
        bitmap.pixels().size() != std::size_t(w) * std::size_t(h) * 4) {
        __builtin_trap();
    }
    (void)bitmap.hasTransparency();
    return 0;
}
