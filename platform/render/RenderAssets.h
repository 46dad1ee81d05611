#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/Bitmap.h"
#include "platform/render/MeshData.h"

namespace platform {

class SceneObject;

/// Meshes and pictures decoded on the CPU, waiting to be uploaded. A scene being prepared on the
/// loading thread has its models and textures decoded here ahead of time (warm), so the frame in
/// which it goes live only uploads. What cannot be read is reported once (file and reason) and
/// then left undrawn. Safe to use from any thread.
class RenderAssets {
public:
    explicit RenderAssets(std::filesystem::path contentDir);

    /// The mesh a renderer's `mesh` names ("box", "model:car.glb"); nullptr when it cannot be
    /// made.
    std::shared_ptr<const MeshData> mesh(std::string_view name);
    /// The decoded picture for a texture name; nullptr when there is no readable file.
    std::shared_ptr<const Bitmap> texture(std::string_view name);
    /// The file a texture name stands for: the name as given when it has an extension,
    /// otherwise the first of .png, .jpg, .jpeg, .tga, .bmp that exists.
    std::optional<std::filesystem::path> textureFile(std::string_view name) const;

    /// Decodes what these (not yet live) objects will draw. Names in `skipTextures` (camera
    /// targets) are not files.
    void warm(const std::vector<std::unique_ptr<SceneObject>>& roots);
    /// Drops the decoded copy once the GPU holds it; failures stay remembered.
    void forget(std::string_view name);
    /// Drops every decoded copy that nothing asked for (a prepared scene that was abandoned).
    void clearDecoded();
    /// Whether a decoded copy of `name` (a mesh or texture name) is waiting to be uploaded.
    bool holds(std::string_view name) const;
    /// A module that is going away turns its loading-thread hook off.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    /// Names of camera target textures: never looked for as files.
    void addTargetName(const std::string& name);
    bool isTargetName(std::string_view name) const;

    const std::filesystem::path& contentDir() const { return contentDir_; }

private:
    std::shared_ptr<const MeshData> loadMesh(const std::string& name, std::string& error) const;

    std::filesystem::path contentDir_;
    std::atomic<bool> enabled_{true};
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const MeshData>> meshes_;
    std::unordered_map<std::string, std::shared_ptr<const Bitmap>> textures_;
    std::unordered_set<std::string> failed_;
    std::unordered_set<std::string> warned_;  // meshes whose warnings have been logged
    std::unordered_set<std::string> targets_;
};

}  // namespace platform
