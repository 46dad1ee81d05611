#pragma once

#include <vector>

#include "platform/core/EngineModule.h"
#include "platform/core/Ref.h"

namespace platform {
class Engine;
}

namespace game {

class CameraFollow;
class MiniMapCameraFollow;

/// Draws the following cameras smoothly in a window. Physics moves bodies in steps of 0.02 s,
/// and just before drawing the physics module sets each body's node to a pose between its last
/// two steps; a camera placed in the late update by the true pose would then show the rider
/// shaking against the scenery. This module, installed after the platform's modules and before
/// the renderer, places each enabled CameraFollow and MiniMapCameraFollow again by its target's
/// node as it is drawn, and puts the true pose back at the start of the next frame, before
/// anything reads it. Headless runs never draw, so nothing changes there.
class FollowCameraModule final : public platform::EngineModule {
public:
    void beginFrame(platform::Engine& engine) override;
    void render(platform::Engine& engine) override;
    void afterDrawing(platform::Engine& engine) override;
    void sceneUnloading(platform::Engine& engine) override;

    void add(CameraFollow& camera);
    void remove(CameraFollow& camera);
    void add(MiniMapCameraFollow& camera);
    void remove(MiniMapCameraFollow& camera);

private:
    void restore();

    std::vector<platform::Ref<CameraFollow>> chase_;
    std::vector<platform::Ref<MiniMapCameraFollow>> overhead_;
};

/// Adds the world's modules to an engine (after platform::installPlatformModules, before a
/// window adds its renderer); once each.
void installWorldModules(platform::Engine& engine);

}  // namespace game
