/*
 * Sets a flag when one of the listed cameras is enabled on an active object; the flag is cleared
 * first, so an empty list or dead references give false.
 */
#include "platform/packages/CockpitIndicator.h"

#include "platform/render/Camera.h"

namespace platform {

void CockpitIndicator::describe(TypeInfo<CockpitIndicator>& t) {
    t.field("cockpitCameras", &CockpitIndicator::cockpitCameras)
        .field("inCockpit", &CockpitIndicator::inCockpit);
}

void CockpitIndicator::update() {
    inCockpit = false;
    for (const Ref<Camera>& c : cockpitCameras) {
        if (Camera* cam = c.get(); cam != nullptr && cam->isActiveAndEnabled()) {
            inCockpit = true;
            return;
        }
    }
}

}  // namespace platform
