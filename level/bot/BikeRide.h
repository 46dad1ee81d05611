#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "level/bot/BotView.h"
#include "platform/core/Ref.h"

namespace platform {
class Engine;
}

namespace game {

class BotHands;

/// How the level-playing bot rides the motorbike: it picks the target the minimap shows that
/// is nearest along the streets (the navigation mesh's path, a player's knowledge of the town),
/// follows that path looking a little ahead, slows for corners, steers round the traffic and
/// the barriers it sees, closes in on a gunman and stops to shoot him, trails a gangster car at
/// a few lengths (ramming it would wreck it uncounted) and holds the fire button whenever a
/// target is near and in front. Held up (a wall, a car, a bad line), it backs off and tries
/// again. It works the bike only through the keys of the on-screen controls: W and S, A and D
/// (feathered for part steering), F.
class BikeRide {
public:
    explicit BikeRide(platform::Engine& engine) : engine_(engine) {}

    /// One frame of riding, `dt` seconds of game time after the last.
    void ride(const BotView& view, BotHands& hands, float dt);

    /// What it is after now (empty: nothing in sight).
    const platform::Ref<platform::SceneObject>& target() const { return target_; }

private:
    void choose(const BotView& view);
    /// Moves the path's corners off the walls they hug: a walker's path turns tight round a
    /// corner or squeezes past a lamp post, where a bike does not fit.
    void keepClear(std::vector<glm::vec3>& path) const;
    glm::vec3 pathPoint(const glm::vec3& from, float ahead) const;
    glm::vec3 avoid(const BotView& view, const glm::vec3& aim, const glm::vec3* targetAt) const;
    float cornerAhead(const glm::vec3& from, const glm::vec3& heading) const;

    platform::Engine& engine_;
    platform::Ref<platform::SceneObject> target_;
    std::vector<glm::vec3> path_;
    float replan_ = 0;
    float cost_ = 0;
    float stuck_ = 0;
    float reversing_ = 0;
    float reverseSteer_ = 0;
    float steerCarry_ = 0;
    // Progress on the target: the nearest it has been, and for how long it has not got nearer.
    float closest_ = 0;
    float noProgress_ = 0;
    // A target it could not get at, and until when it leaves that one be.
    platform::Ref<platform::SceneObject> givenUp_;
    float givenUpFor_ = 0;
    int reverses_ = 0;
};

}  // namespace game
