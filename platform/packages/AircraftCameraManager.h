#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class SceneObject;

/// The aircraft kit's camera manager: a list of camera objects of which exactly one, the
/// current one, is on. Turning a camera on enables the Camera components on its object (an
/// object without one is activated instead); every other listed camera is turned off.
///
/// On waking it turns on `cameras[current]` only; `addCamera` puts a camera at the end of the
/// list (turned off unless it is the first); `switchCamera` moves to the next one, round the
/// list.
///
///     {"type": "AircraftCameraManager", "cameras": [{"ref": "ChaseCamera"}]}
class AircraftCameraManager : public Component {
public:
    std::vector<Ref<SceneObject>> cameras;
    int current = 0;

    void addCamera(SceneObject* camera);
    void switchCamera();
    /// The camera on now, or nullptr with none listed.
    SceneObject* currentCamera() const;

    void awake() override;

    static void describe(TypeInfo<AircraftCameraManager>& t);

private:
    void show();
    bool reported_ = false;
};

}  // namespace platform
