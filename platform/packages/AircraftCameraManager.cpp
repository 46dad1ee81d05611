/*
 * Keeps a list of camera objects and an index into it, and switches the listed views so that the
 * one at the index is on and the rest are off. Waking, adding and switching all drop empty
 * references and then go through show, which brings the index into range and sets each entry. Only
 * switchCamera moves the index on by itself.
 */
#include "platform/packages/AircraftCameraManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace platform {
namespace {

// An object with Camera components stays active and only its views are switched, so whatever else
// it carries keeps running.
void turn(SceneObject& camera, bool on) {
    std::vector<Camera*> views = camera.getComponents<Camera>();
    if (views.empty()) {
        camera.setActive(on);
        return;
    }
    for (Camera* c : views) {
        c->setEnabled(on);
    }
}

}  // namespace

void AircraftCameraManager::describe(TypeInfo<AircraftCameraManager>& t) {
    t.field("cameras", &AircraftCameraManager::cameras)
        .field("current", &AircraftCameraManager::current)
        .operation("addCamera", &AircraftCameraManager::addCamera)
        .operation("switchCamera", &AircraftCameraManager::switchCamera);
}

void AircraftCameraManager::awake() {
    std::erase_if(cameras, [](const Ref<SceneObject>& c) { return !c; });
    show();
}

SceneObject* AircraftCameraManager::currentCamera() const {
    // `current` is a public field and may hold any number, so the sign is tested before the cast:
    // -1 as a size_t would be huge.
    if (current < 0 || static_cast<std::size_t>(current) >= cameras.size()) {
        return nullptr;
    }
    return cameras[static_cast<std::size_t>(current)].get();
}

void AircraftCameraManager::show() {
    if (cameras.empty()) {
        return;
    }
    // std::clamp needs its upper bound not below its lower one, which the return on an empty list
    // ensures.
    current = std::clamp(current, 0, static_cast<int>(cameras.size()) - 1);
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        if (SceneObject* c = cameras[i].get()) {
            turn(*c, static_cast<int>(i) == current);
        }
    }
}

void AircraftCameraManager::addCamera(SceneObject* camera) {
    if (camera == nullptr) {
        Log::error("PACKAGES: \"" + object().path() +
                   "\": AircraftCameraManager.addCamera was given no camera object");
        return;
    }
    for (const Ref<SceneObject>& c : cameras) {
        if (c.get() == camera) {
            return;  // already listed
        }
    }
    std::erase_if(cameras, [](const Ref<SceneObject>& c) { return !c; });
    cameras.emplace_back(camera);
    show();
}

void AircraftCameraManager::switchCamera() {
    std::erase_if(cameras, [](const Ref<SceneObject>& c) { return !c; });
    if (cameras.empty()) {
        if (!reported_) {
            reported_ = true;
            Log::error("PACKAGES: \"" + object().path() +
                       "\": AircraftCameraManager has no camera to switch to");
        }
        return;
    }
    // Clamped before the step, as the field may have been set out of range. With 3 cameras, 2 goes
    // to 3 % 3 = 0, and 9 is first taken as 2.
    current = (std::clamp(current, 0, static_cast<int>(cameras.size()) - 1) + 1) %
              static_cast<int>(cameras.size());
    show();
}

}  // namespace platform
