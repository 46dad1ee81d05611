#include "world/WorldTypes.h"

#include "platform/core/TypeRegistry.h"
#include "world/BikeUIControls.h"
#include "world/CameraFollow.h"
#include "world/ControlSetLayout.h"
#include "world/JoystickEvent.h"
#include "world/MiniMapCameraFollow.h"
#include "world/ObjectRotation.h"
#include "world/OneHandPlacement.h"
#include "world/PlayerController.h"
#include "world/PlayerManager.h"
#include "world/ShootingAI.h"

namespace game {

void registerWorldTypes() {
    auto& r = platform::TypeRegistry::instance();
    r.add<ShootingAI>("ShootingAI");
    // Cameras and rider controls.
    r.add<CameraFollow>("CameraFollow");
    r.add<MiniMapCameraFollow>("MiniMapCameraFollow");
    r.add<BikeUIControls>("BikeUIControls");
    r.add<JoystickEvent>("JoystickEvent");
    r.add<PlayerController>("PlayerController");
    r.add<PlayerManager>("PlayerManager");
    r.add<ObjectRotation>("ObjectRotation");
    r.add<ControlSetLayout>("ControlSetLayout");
    r.add<OneHandPlacement>("OneHandPlacement");
}

}  // namespace game
