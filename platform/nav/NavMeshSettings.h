#pragma once

#include "platform/core/Component.h"
#include "platform/nav/NavBakeSettings.h"

namespace platform {

/// How the scene's navigation mesh is baked: one per scene, on any object. The bake reads the
/// scene's static geometry (colliders that are not triggers and have no body, meshes marked
/// navigation-static); a scene that holds none has no mesh.
///
/// A scene is baked when it asks for navigation: it holds a NavMeshSettings, a NavMeshAgent or
/// a CarAIController (active or not), or a mesh marked navigation-static. A scene with none of
/// these (a menu on a floor) is not baked and says nothing; one whose agents all come from
/// templates spawned later adds a NavMeshSettings to be baked. `"bake": false` turns the bake
/// off for a scene that needs no mesh (its agents, if any, stay where they are).
///
///     {"type": "NavMeshSettings", "cellSize": 0.3, "agentRadius": 0.4, "regions": "Monotone"}
///
/// Sizes are in metres, the slope in degrees, `tileSize` in cells (0: the scene is one tile).
/// Tiles bake on two threads; the mesh is the same however many the machine gives. `regions`
/// is Watershed (best polygons), Monotone (fastest) or Layers (always tiled). Settings that
/// cannot be baked with, alone, against each other or against the scene's size (more cells
/// than a bake can hold), get one NAV: line and the scene loads without a mesh.
///
/// The bake's values (cellSize ... detailSampleMaxError) are NavBakeSettings' own fields and
/// defaults, set from the file under the same names.
class NavMeshSettings : public Component, public NavBakeSettings {
public:
    /// Whether the scene is baked at all.
    bool bake = true;

    /// The values as the baker takes them.
    NavBakeSettings bakeSettings() const;

    static void describe(TypeInfo<NavMeshSettings>& t);
};

}  // namespace platform
