#pragma once

#include <glm/glm.hpp>

#include "level/bot/BotView.h"
#include "platform/core/Ref.h"

namespace platform {
class Engine;
}

namespace game {

class BotHands;

/// How the level-playing bot flies the aircraft: it turns in on the nearest enemy aircraft the
/// minimap shows, aiming a little ahead of it, banks and pitches with the flight stick's arrow
/// keys (feathered for part deflection), keeps clear of the ground and of the tower and the
/// buildings it sees ahead, and holds fire (F) while an enemy is lined up in front of the nose.
/// An enemy too near and too far off the nose to turn in on (the two circling each other) it
/// flies straight out from for a few seconds, then turns back in with room to line it up.
class FlightRide {
public:
    explicit FlightRide(platform::Engine& engine) : engine_(engine) {}

    void ride(const BotView& view, BotHands& hands, float dt);

    const platform::Ref<platform::SceneObject>& target() const { return target_; }

private:
    platform::Engine& engine_;
    platform::Ref<platform::SceneObject> target_;
    glm::vec3 lastTargetAt_{0};
    bool knowTarget_ = false;
    float bankCarry_ = 0;
    float pitchCarry_ = 0;
    float avoiding_ = 0;
    // Seconds left of flying straight out from an enemy too near to turn in on.
    float extending_ = 0;
    float circling_ = 0;
};

}  // namespace game
