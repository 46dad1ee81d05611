/*
 * Ties the navigation bake values to the component type table, so a scene file can set them by
 * name, and hands them to the baker as a plain NavBakeSettings.
 */
#include "platform/nav/NavMeshSettings.h"

namespace platform {
namespace {

// A bake value as a field of the component (the type table takes fields of components only).
template <class V>
V NavMeshSettings::*bakeField(V NavBakeSettings::*member) {
    // C++ converts a base member pointer to one of a derived class implicitly, which works because
    // NavBakeSettings is a non-virtual, unambiguous base.
    return member;
}

}  // namespace

NavBakeSettings NavMeshSettings::bakeSettings() const {
    // Slices the component to its NavBakeSettings part: the result is a copy without `bake`, and
    // later edits to the component do not reach it.
    return *this;
}

void NavMeshSettings::describe(TypeInfo<NavMeshSettings>& t) {
    t.field("bake", &NavMeshSettings::bake)
        .field("cellSize", bakeField(&NavBakeSettings::cellSize))
        .field("cellHeight", bakeField(&NavBakeSettings::cellHeight))
        .field("agentRadius", bakeField(&NavBakeSettings::agentRadius))
        .field("agentHeight", bakeField(&NavBakeSettings::agentHeight))
        .field("agentMaxClimb", bakeField(&NavBakeSettings::agentMaxClimb))
        .field("agentMaxSlope", bakeField(&NavBakeSettings::agentMaxSlope))
        .field("regions", bakeField(&NavBakeSettings::regions))
        .field("tileSize", bakeField(&NavBakeSettings::tileSize))
        .field("minRegionArea", bakeField(&NavBakeSettings::minRegionArea))
        .field("mergeRegionArea", bakeField(&NavBakeSettings::mergeRegionArea))
        .field("edgeMaxLength", bakeField(&NavBakeSettings::edgeMaxLength))
        .field("edgeMaxError", bakeField(&NavBakeSettings::edgeMaxError))
        .field("detailSampleDistance", bakeField(&NavBakeSettings::detailSampleDistance))
        .field("detailSampleMaxError", bakeField(&NavBakeSettings::detailSampleMaxError));
}

}  // namespace platform
