#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/EngineModule.h"

namespace platform {

class AnimationPlayer;
class Engine;

/// Runs the animation players (ClipAnimation, ParameterAnimation). After the frame's updates it
/// advances every enabled player of an active object by the frame's scaled time, so a paused
/// game holds every pose, and writes the animated nodes: game code reads them from lateUpdate
/// on, in headless runs as in the window. Before a frame is drawn (window mode only) it poses the
/// skins the players drive. Players run in the order they were enabled; each moves only its own
/// nodes, so that order changes nothing.
///
/// Goes in before the RenderModule (platform::installPlatformModules does), so skins are posed
/// before they are drawn. While a scene is prepared on the loading thread, the animation
/// sources it names are read there.
class AnimationModule final : public EngineModule {
public:
    explicit AnimationModule(Engine& engine);

    void add(AnimationPlayer& player);
    void remove(AnimationPlayer& player);
    std::size_t playerCount() const { return players_.size(); }

    void afterUpdate(Engine& engine) override;
    void render(Engine& engine) override;

private:
    std::vector<AnimationPlayer*> players_;
};

}  // namespace platform
