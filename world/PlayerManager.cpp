/*
 * Adds the aircraft's cockpit cameras to the scene's camera manager, once, on creation. The
 * indicator supplies the list and the manager receives each camera's object.
 */
#include "world/PlayerManager.h"

#include "platform/core/Engine.h"
#include "platform/packages/AircraftCameraManager.h"
#include "platform/packages/CockpitIndicator.h"
#include "platform/render/Camera.h"
#include "world/PlayerController.h"

namespace game {

void PlayerManager::describe(platform::TypeInfo<PlayerManager>& t) {
    t.field("PlayerControl", &PlayerManager::PlayerControl)
        .field("Indicate", &PlayerManager::Indicate);
}

void PlayerManager::awake() {
    PlayerControl = getComponent<PlayerController>();
    Indicate = getComponent<platform::CockpitIndicator>();
    auto* view = engine().world().findObjectOfType<platform::AircraftCameraManager>();
    platform::CockpitIndicator* indicator = Indicate.get();
    // Both ends are needed: without a manager or an indicator no camera is added.
    if (view == nullptr || indicator == nullptr) {
        return;
    }
    for (const platform::Ref<platform::Camera>& cockpit : indicator->cockpitCameras) {
        // A reference that no longer resolves is skipped, and the rest keep their order.
        if (platform::Camera* camera = cockpit.get()) {
            view->addCamera(&camera->object());
        }
    }
}

}  // namespace game
