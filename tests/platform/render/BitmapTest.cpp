// Pictures from outside: what cannot be a texture is one line before anything is decoded, and a
// real picture still reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/TestEngine.h"
#include "platform/render/Bitmap.h"

using platform::Bitmap;

namespace {

void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// A PNG signature and header chunk claiming `width` x `height` RGBA pixels, and no pixels.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    be32(png, 13);
    png.insert(png.end(), {'I', 'H', 'D', 'R'});
    be32(png, width);
    be32(png, height);
    png.insert(png.end(), {8, 6, 0, 0, 0});
    be32(png, 0);  // the checksum, which the decoder does not check
    return png;
}

}  // namespace

TEST(Bitmap, AHeaderClaimingMorePixelsThanCanBeIsRefusedUndecoded) {
    struct Case {
        std::uint32_t width, height;
        const char* error;
    } cases[] = {
        {8193, 16, "a picture of 8193 x 16 pixels, more than the 8192 x 8192 a picture may have"},
        {8000, 8000, "its header claims 8000 x 8000 pixels, more than its 33 bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::vector<std::uint8_t> png = pngHeader(c.width, c.height);
        Bitmap b;
        std::string error;
        EXPECT_FALSE(Bitmap::decode(png.data(), png.size(), b, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_TRUE(b.empty());
    }
    // A BMP header of a few bytes, which the decoder would otherwise allocate and fill.
    std::vector<std::uint8_t> bmp = {'B', 'M', 0, 0,    0,    0, 0, 0,    0,    0, 54, 0, 0, 0,  40,
                                     0,   0,   0, 0x40, 0x1f, 0, 0, 0x40, 0x1f, 0, 0,  1, 0, 32, 0};
    bmp.resize(54, 0);
    Bitmap b;
    std::string error;
    EXPECT_FALSE(Bitmap::decode(bmp.data(), bmp.size(), b, error));
    EXPECT_NE(error.find("claims 8000 x 8000 pixels"), std::string::npos) << error;
}

// The decoder names a chunk it does not know by its four bytes, whatever they are: the message
// shows them escaped.
TEST(Bitmap, AnUnknownChunkIsNamedEscaped) {
    std::vector<std::uint8_t> png = pngHeader(1, 1);
    be32(png, 0);
    png.insert(png.end(), {0x86, 0xCF, 0x19, 0x9A});
    be32(png, 0);
    Bitmap b;
    std::string error;
    EXPECT_FALSE(Bitmap::decode(png.data(), png.size(), b, error));
    EXPECT_EQ(error, "not a readable picture (\\x86\\xCF\\x19\\x9A PNG chunk not known)");
}

// Formats no texture comes in are refused unread: the decoder's readers of them have faults of
// their own (a PNM of height 0 it accepts, a PNM width that overflows its arithmetic).
TEST(Bitmap, APictureInAFormatTheGameDoesNotUseIsRefusedUnread) {
    for (const std::string picture :
         {"P6 4 0 255\n", "P6 6666666660 1 255\n", "GIF89a\x01\x00\x01\x00"}) {
        SCOPED_TRACE(picture);
        Bitmap b;
        std::string error;
        EXPECT_FALSE(Bitmap::decode(reinterpret_cast<const std::uint8_t*>(picture.data()),
                                    picture.size(), b, error));
        EXPECT_NE(error.find("picture; the game reads PNG, JPEG, TGA and BMP pictures"),
                  std::string::npos)
            << error;
        EXPECT_TRUE(b.empty());
    }
}

// The JPEG decoder would write past a Huffman table whose counts add up to more than 256 codes.
TEST(Bitmap, AJpegTableOfTooManyCodesIsRefusedBeforeDecoding) {
    // As the picture starts, and after fill bytes, which the decoder skips before any marker.
    for (std::size_t fill : {1u, 3u}) {
        SCOPED_TRACE(fill);
        std::vector<std::uint8_t> jpeg(fill, 0xFF);
        jpeg.insert(jpeg.end(), {0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x10});
        jpeg.insert(jpeg.end(), 16, 0xFF);
        jpeg.resize(jpeg.size() + 600, 0x20);
        Bitmap b;
        std::string error;
        EXPECT_FALSE(Bitmap::decode(jpeg.data(), jpeg.size(), b, error));
        EXPECT_EQ(error,
                  "a Huffman table of 4080 codes, more than the 256 a table holds (a "
                  "damaged picture)");
    }
}

// Every picture of the game passes the checks and decodes.
TEST(Bitmap, EveryPictureOfTheGameReads) {
    int pictures = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(MP_SOURCE_DIR) / "content" / "textures")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".png" && ext != ".jpg") {
            continue;
        }
        SCOPED_TRACE(e.path().string());
        Bitmap b;
        std::string error;
        EXPECT_TRUE(Bitmap::load(e.path(), b, error)) << error;
        EXPECT_FALSE(b.empty());
        ++pictures;
    }
    EXPECT_GT(pictures, 0);
}

TEST(Bitmap, AFolderOrADeviceInAPicturesPlaceIsOneLineAndARealPictureReads) {
    test::TempDir dir;
    Bitmap b;
    std::string error;
    EXPECT_FALSE(Bitmap::load(dir.path(), b, error));
    EXPECT_NE(error.find("it is a folder, not a file"), std::string::npos) << error;
    EXPECT_FALSE(Bitmap::load("/dev/zero", b, error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;

    Bitmap picture(3, 2);
    picture.pixels()[4 * 4 + 1] = 200;
    ASSERT_TRUE(picture.savePng(dir / "p.png", error)) << error;
    ASSERT_TRUE(Bitmap::load(dir / "p.png", b, error)) << error;
    EXPECT_EQ(b.width(), 3);
    EXPECT_EQ(b.height(), 2);
    EXPECT_EQ(b.pixels(), picture.pixels());
}
