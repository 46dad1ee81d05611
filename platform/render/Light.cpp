/*
 * Ties Light's members to the keys that scene files use for them, so changing a string here breaks
 * scenes already written with it.
 */
#include "platform/render/Light.h"

namespace platform {

void Light::describe(TypeInfo<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength)
        .field("shadowDistance", &Light::shadowDistance)
        .field("shadowResolution", &Light::shadowResolution)
        .field("shadowBias", &Light::shadowBias);
}

}  // namespace platform
