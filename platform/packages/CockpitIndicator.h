#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class Camera;

/// The aircraft kit's cockpit-camera indicator: the cameras that look out of the cockpit. The
/// game hands their objects to the AircraftCameraManager, so that switching cameras goes
/// through them too.
///
///     {"type": "CockpitIndicator", "cockpitCameras": [{"ref": "Plane/Cockpit", "component":
///     "Camera"}]}
class CockpitIndicator : public Component {
public:
    std::vector<Ref<Camera>> cockpitCameras;
    // ---- read-only ----
    /// One of the cockpit cameras is the one on (enabled, on an active object); kept each frame.
    bool inCockpit = false;

    void update() override;

    static void describe(TypeInfo<CockpitIndicator>& t);
};

}  // namespace platform
