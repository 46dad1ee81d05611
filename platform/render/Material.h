#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

namespace platform {

class ValueCodec;

/// A look shared by every renderer that names it: a colour and a main texture. Changing a
/// material changes every user at once, which is how the game puts the chosen skin on the rider:
///
///     renderer->material->mainTexture = "rider_skin_2";
///
/// Stored as content/materials/NAME.json:
///
///     {"color": [1, 1, 1, 1], "mainTexture": "rider_skin_1", "tiling": [1, 1], "offset": [0, 0]}
///
/// Every key is optional, and so is the file: a material without one starts white with no
/// texture (with one warning line), a slot the game fills at run time. Edit materials on the main
/// thread only.
class Material {
public:
    std::string name;
    glm::vec4 color{1, 1, 1, 1};
    /// A texture name from content/textures, or a camera's target texture; empty: no texture.
    std::string mainTexture;
    /// Texture coordinates are multiplied by `tiling`, then moved by `offset`.
    glm::vec2 tiling{1, 1};
    glm::vec2 offset{0, 0};

    /// Reads a material file's text. Returns false with `error` naming the file, line and column
    /// (for syntax) or the key that is wrong.
    static bool parse(const std::string& shownFile, const std::string& text, Material& out,
                      std::string& error);
};

/// A field that names a shared material: written `"material": "RiderSkin"` in scene files
/// (null or "" for none). Every holder of the same name shares one Material while any of them
/// lives.
class MaterialRef {
public:
    MaterialRef() = default;
    explicit MaterialRef(std::shared_ptr<Material> m) : material_(std::move(m)) {}

    /// The material `name` of the running engine's content folder, loaded on first use; empty
    /// with an error line in the log when its name or its file is bad.
    static MaterialRef named(std::string_view name);

    Material* get() const { return material_.get(); }
    Material* operator->() const { return material_.get(); }
    Material& operator*() const { return *material_; }
    explicit operator bool() const { return material_ != nullptr; }
    const std::shared_ptr<Material>& shared() const { return material_; }
    std::string name() const { return material_ ? material_->name : std::string(); }

    static const ValueCodec& codec();

private:
    std::shared_ptr<Material> material_;
};

/// Shares materials by name. A material is read from its file the first time it is asked for
/// and stays shared for as long as anyone holds it; once the last holder is gone (a scene
/// without users replaced the one with them) the next request reads the file again, so set
/// skins when a scene starts. Safe to use from the scene preparation thread.
class MaterialLibrary {
public:
    static MaterialLibrary& instance();

    /// The material NAME, from `contentDir`/materials/NAME.json when that file exists; nullptr
    /// with `error` set for a bad name or a broken file.
    std::shared_ptr<Material> get(const std::filesystem::path& contentDir, std::string_view name,
                                  std::string& error);
    /// Makes (or replaces) a material in code, shared under `name` for that content folder.
    std::shared_ptr<Material> define(const std::filesystem::path& contentDir, Material material);

private:
    MaterialLibrary() = default;

    std::mutex mutex_;
    std::unordered_map<std::string, std::weak_ptr<Material>> shared_;
};

}  // namespace platform
