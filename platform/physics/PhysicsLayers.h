#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A set of physics layers, one bit per layer index.
using LayerMask = std::uint32_t;

/// The physics layers of the game and which of them collide, read from the one content file
/// content/physics/layers.json:
///
///     {
///       "layers": ["Default", "World", "Bullet", ...],
///       "ignore": [["Bullet", "Bullet"], ...],      pairs that pass through each other
///       "queriesSkip": ["IgnoreRaycast"],           layers ray and shape queries skip by default
///       "queriesHitTriggers": false                 whether default queries see trigger volumes
///     }
///
/// Every pair not listed under "ignore" collides. "Default" must be among the layers: it is the
/// layer of a collider that names none.
class PhysicsLayers {
public:
    static constexpr int kMaxLayers = 32;

    /// The table used when a content folder has no layers file: the one layer "Default".
    PhysicsLayers();

    /// Reads `file`; false with `error` set to one line ("file:line:col: what is wrong").
    static bool load(const std::filesystem::path& file, PhysicsLayers& out, std::string& error);
    /// The same for text already in memory; `fileName` is used in messages.
    static bool parse(const std::string& fileName, const std::string& text, PhysicsLayers& out,
                      std::string& error);

    int count() const { return static_cast<int>(names_.size()); }
    const std::string& name(int index) const { return names_[static_cast<std::size_t>(index)]; }
    /// The index of a layer, or -1.
    int index(std::string_view name) const;
    /// The layers that layer `index` collides with.
    LayerMask collidesWith(int index) const { return collide_[static_cast<std::size_t>(index)]; }
    bool collide(int a, int b) const { return (collide_[a] >> b) & 1u; }
    /// Every layer of the table.
    LayerMask all() const;
    /// What ray and shape queries see when the caller names no layers.
    LayerMask queryDefault() const { return queryDefault_; }
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    /// "Default, World, ..." for messages: escaped, and cut short past a few hundred bytes.
    std::string nameList() const;

    /// A table that stands in for a layers file that could not be read: any layer name is
    /// accepted (and treated as "Default"), so one broken file gives one message, not one per
    /// collider.
    bool permissive() const { return permissive_; }
    void setPermissive(bool permissive) { permissive_ = permissive; }

    /// The table that layer names in scene files are checked against: the running physics
    /// module's, or none (every name passes) while no module runs. Safe from any thread.
    static std::shared_ptr<const PhysicsLayers> active();
    static void setActive(std::shared_ptr<const PhysicsLayers> layers);

private:
    std::vector<std::string> names_;
    std::array<LayerMask, kMaxLayers> collide_{};
    LayerMask queryDefault_ = ~0u;
    bool queriesHitTriggers_ = false;
    bool permissive_ = false;
};

}  // namespace platform
