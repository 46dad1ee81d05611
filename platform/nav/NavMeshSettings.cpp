#include "platform/nav/NavMeshSettings.h"

namespace platform {

NavBakeSettings NavMeshSettings::bakeSettings() const {
    NavBakeSettings s;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.regions = regions;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    s.mergeRegionArea = mergeRegionArea;
    s.edgeMaxLength = edgeMaxLength;
    s.edgeMaxError = edgeMaxError;
    s.detailSampleDistance = detailSampleDistance;
    s.detailSampleMaxError = detailSampleMaxError;
    return s;
}

void NavMeshSettings::describe(TypeInfo<NavMeshSettings>& t) {
    t.field("bake", &NavMeshSettings::bake)
        .field("cellSize", &NavMeshSettings::cellSize)
        .field("cellHeight", &NavMeshSettings::cellHeight)
        .field("agentRadius", &NavMeshSettings::agentRadius)
        .field("agentHeight", &NavMeshSettings::agentHeight)
        .field("agentMaxClimb", &NavMeshSettings::agentMaxClimb)
        .field("agentMaxSlope", &NavMeshSettings::agentMaxSlope)
        .field("regions", &NavMeshSettings::regions)
        .field("tileSize", &NavMeshSettings::tileSize)
        .field("minRegionArea", &NavMeshSettings::minRegionArea)
        .field("mergeRegionArea", &NavMeshSettings::mergeRegionArea)
        .field("edgeMaxLength", &NavMeshSettings::edgeMaxLength)
        .field("edgeMaxError", &NavMeshSettings::edgeMaxError)
        .field("detailSampleDistance", &NavMeshSettings::detailSampleDistance)
        .field("detailSampleMaxError", &NavMeshSettings::detailSampleMaxError);
}

}  // namespace platform
