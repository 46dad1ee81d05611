/*
 * Keeps two lists of cameras, moves the enabled ones to a drawing pose in render(), and has them
 * put their true pose back afterwards. Cameras register and unregister themselves through add()
 * and remove(). The restore runs from three hooks, so whichever comes first after drawing undoes
 * the temporary pose.
 */
#include "world/FollowCameraModule.h"

#include <algorithm>
#include <memory>

#include "platform/core/Engine.h"
#include "world/CameraFollow.h"
#include "world/MiniMapCameraFollow.h"

namespace game {
namespace {

template <class T>
void addOnce(std::vector<platform::Ref<T>>& list, T& item) {
    platform::Ref<T> ref(item);
    if (std::find(list.begin(), list.end(), ref) == list.end()) {
        list.push_back(ref);
    }
}

template <class T>
void removeFrom(std::vector<platform::Ref<T>>& list, T& item) {
    platform::Ref<T> ref(item);
    // Also drops references that have become empty, so the list sheds dead entries whenever a
    // camera leaves.
    std::erase_if(list, [&](const platform::Ref<T>& r) { return r == ref || !r; });
}

}  // namespace

void FollowCameraModule::add(CameraFollow& camera) {
    addOnce(chase_, camera);
}

void FollowCameraModule::remove(CameraFollow& camera) {
    removeFrom(chase_, camera);
}

void FollowCameraModule::add(MiniMapCameraFollow& camera) {
    addOnce(overhead_, camera);
}

void FollowCameraModule::remove(MiniMapCameraFollow& camera) {
    removeFrom(overhead_, camera);
}

void FollowCameraModule::render(platform::Engine&) {
    for (const auto& ref : chase_) {
        if (CameraFollow* c = ref.get(); c != nullptr && c->isActiveAndEnabled()) {
            c->placeForDrawing();
        }
    }
    for (const auto& ref : overhead_) {
        if (MiniMapCameraFollow* c = ref.get(); c != nullptr && c->isActiveAndEnabled()) {
            c->placeForDrawing();
        }
    }
}

// Unlike render(), this does not ask whether a camera is enabled: one switched off since it was
// placed still needs its true pose. MiniMapCameraFollow ignores the call when it was not moved for
// drawing, so repeated restores do no harm there.
void FollowCameraModule::restore() {
    for (const auto& ref : chase_) {
        if (CameraFollow* c = ref.get()) {
            c->restoreTruePose();
        }
    }
    for (const auto& ref : overhead_) {
        if (MiniMapCameraFollow* c = ref.get()) {
            c->restoreTruePose();
        }
    }
}

void FollowCameraModule::afterDrawing(platform::Engine&) {
    restore();
}

void FollowCameraModule::beginFrame(platform::Engine&) {
    restore();
}

// Covers a scene that goes away between drawing and the next frame's start.
void FollowCameraModule::sceneUnloading(platform::Engine&) {
    restore();
}

void installWorldModules(platform::Engine& engine) {
    // The lookup makes a second call harmless; two modules would split the cameras' registrations.
    if (engine.module<FollowCameraModule>() == nullptr) {
        engine.addModule(std::make_unique<FollowCameraModule>());
    }
}

}  // namespace game
