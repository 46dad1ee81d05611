#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// An RGBA picture in memory, top row first: what textures are made from and what a screenshot
/// is saved from. Decoding and encoding go through stb_image / stb_image_write.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    /// Four bytes a pixel, rows top to bottom.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    std::uint8_t* row(int y) { return pixels_.data() + static_cast<std::size_t>(y) * width_ * 4; }
    /// Whether any pixel is less than opaque (decides alpha testing for a texture).
    bool hasTransparency() const;
    /// Reverses the row order (GL reads pictures bottom row first).
    void flipRows();

    /// The widest and tallest picture decoded: past any texture size a GPU takes.
    static constexpr int kMaxSide = 8192;
    /// Decoded bytes a picture may make per byte of its file (zlib's best is about 1032).
    static constexpr std::uint64_t kMaxExpansion = 2048;
    /// The largest picture file read.
    static constexpr std::size_t kMaxFileBytes = 256u << 20;

    /// Decodes a PNG, JPEG, TGA or BMP file. Returns false with `error` naming the file and the
    /// reason (missing, a folder or a device, too big, damaged, not a picture).
    static bool load(const std::filesystem::path& file, Bitmap& out, std::string& error);
    /// What decode checks before decoding anything: false with `error` for a picture it would
    /// refuse unread; otherwise its size, or 0 x 0 when the header cannot tell.
    static bool probe(const std::uint8_t* data, std::size_t size, int& width, int& height,
                      std::string& error);
    /// Decodes a picture held in memory (an image embedded in a model file).
    static bool decode(const std::uint8_t* data, std::size_t size, Bitmap& out, std::string& error);
    /// Writes a PNG. Returns false with `error` naming the file and the reason; nothing but the
    /// target file is touched.
    bool savePng(const std::filesystem::path& file, std::string& error) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
