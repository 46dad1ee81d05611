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

    /// Decodes a PNG, JPEG, TGA or BMP file. Returns false with `error` naming the file and the
    /// reason (missing, damaged, not a picture).
    static bool load(const std::filesystem::path& file, Bitmap& out, std::string& error);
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
