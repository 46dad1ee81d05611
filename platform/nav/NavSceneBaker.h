#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/nav/NavBakeSettings.h"
#include "platform/nav/NavGeometry.h"

namespace platform {

class NavMesh;
class SceneObject;
struct MeshData;

/// What scene preparation made for the navigation of one scene; it reaches the live scene
/// through the scene's extras.
struct NavSceneMesh {
    std::string scene;
    /// Empty when the scene has no navigation mesh.
    std::shared_ptr<NavMesh> mesh;
    /// Why there is none, for the agents' line.
    std::string missing;
    bool fromCache = false;
    NavBakeSettings settings;
};

/// The navigation side of scene preparation, run on the loading thread: reads a prepared
/// scene's settings and static geometry, then takes its mesh from the disk cache or bakes it
/// (and caches the bake). Every outcome is one log line tagged NAV:; nothing here stops a
/// scene from loading. Safe to use from several loading threads at once.
class NavSceneBaker {
public:
    /// `cacheFolder` empty: no disk cache.
    NavSceneBaker(std::filesystem::path contentDir, std::filesystem::path cacheFolder);

    struct Input {
        NavBakeSettings settings;
        /// Path of the NavMeshSettings object, empty when the scene has none.
        std::string settingsObject;
        /// Set when the settings cannot be baked with.
        std::string settingsError;
        /// Whether the scene asks for navigation (see NavMeshSettings); without that nothing
        /// else is read and the scene is not baked.
        bool wanted = false;
        /// Set by `"bake": false`.
        bool bakeOff = false;
        NavGeometry geometry;
    };

    /// The scene's settings and static geometry: colliders that are neither triggers nor part
    /// of a body (a Rigidbody, CharacterController or NavMeshAgent on the object or above it)
    /// and meshes marked navigation-static, of active objects and enabled components. The
    /// geometry is read only for a scene that asks for navigation and has the bake on.
    Input read(const std::string& scene, const std::vector<std::unique_ptr<SceneObject>>& roots);
    /// Reads and then bakes or reads the cache.
    std::shared_ptr<NavSceneMesh> prepare(const std::string& scene,
                                          const std::vector<std::unique_ptr<SceneObject>>& roots);

    /// Where the scene's cache file lives (empty without a disk cache).
    std::filesystem::path cacheFile(const std::string& scene) const;

private:
    std::shared_ptr<const MeshData> mesh(const std::string& name, std::string& error);
    std::shared_ptr<NavSceneMesh> prepareRead(const std::string& scene, Input& in);

    std::filesystem::path contentDir_;
    std::filesystem::path cacheFolder_;
    std::mutex meshMutex_;
    std::unordered_map<std::string, std::shared_ptr<const MeshData>> meshes_;
};

}  // namespace platform
