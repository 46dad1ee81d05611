/*
 * Enters the drawing components and their enumerations into the shared type table, once per
 * process.
 */
#include "platform/render/RenderTypes.h"

#include <mutex>

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace platform {

void registerRenderTypes() {
    static std::once_flag once;
    // A concurrent caller waits here until the first has finished, so the types are registered
    // whenever this returns.
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        r.enumeration<CameraClear>("CameraClear",
                                   {{"SolidColor", 0}, {"DepthOnly", 1}, {"Nothing", 2}});
        // These numbers must match the enumerators' values: Linear is 0, ExponentialSquared 2.
        r.enumeration<FogMode>("FogMode",
                               {{"Linear", 0}, {"Exponential", 1}, {"ExponentialSquared", 2}});
        r.add<Camera>("Camera");
        r.add<MeshRenderer>("MeshRenderer");
        r.add<Light>("Light");
        r.add<RenderSettings>("RenderSettings");
    });
}

}  // namespace platform
