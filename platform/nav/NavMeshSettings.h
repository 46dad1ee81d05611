#pragma once

#include "platform/core/Component.h"
#include "platform/nav/NavBakeSettings.h"

namespace platform {

/// How the scene's navigation mesh is baked: one per scene, on any object. A scene without one
/// bakes with these defaults when it holds static geometry (colliders that are not triggers and
/// have no body, meshes marked navigation-static), and has no mesh when it holds none.
///
///     {"type": "NavMeshSettings", "cellSize": 0.3, "agentRadius": 0.4, "regions": "Monotone"}
///
/// Sizes are in metres, the slope in degrees, `tileSize` in cells (0: the scene is one tile).
/// Tiles bake on two threads; the mesh is the same however many the machine gives. `regions`
/// is Watershed (best polygons), Monotone (fastest) or Layers (always tiled).
class NavMeshSettings : public Component {
public:
    float cellSize = 0.3f;
    float cellHeight = 0.2f;
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    NavRegionKind regions = NavRegionKind::Watershed;
    int tileSize = 128;
    float minRegionArea = 2.0f;
    float mergeRegionArea = 20.0f;
    float edgeMaxLength = 12.0f;
    float edgeMaxError = 0.4f;
    float detailSampleDistance = 1.8f;
    float detailSampleMaxError = 0.2f;

    /// The values as the baker takes them.
    NavBakeSettings bakeSettings() const;

    static void describe(TypeInfo<NavMeshSettings>& t);
};

}  // namespace platform
