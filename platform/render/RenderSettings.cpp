/*
 * Lists the fog and ambient light fields under their scene file names; a field left out here is
 * not described to the type system.
 */
#include "platform/render/RenderSettings.h"

namespace platform {

void RenderSettings::describe(TypeInfo<RenderSettings>& t) {
    t.field("ambientColor", &RenderSettings::ambientColor)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogMode", &RenderSettings::fogMode)
        .field("fogDensity", &RenderSettings::fogDensity)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd);
}

}  // namespace platform
