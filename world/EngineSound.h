#pragma once

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
}

namespace game {

/// An engine's hum on a vehicle's own looping AudioSource: the idle clip while it stands, the
/// driving clip once it rolls faster than `idleBelow`, its pitch rising from `minPitch` to
/// `maxPitch` with the speed up to `topSpeed`, so the player hears the bike pull and the cars go
/// by. The speed is measured from the object's own motion, so it works on a bike, a car on its
/// AI driver and a car on a navigation agent alike.
///
/// With `audibleDistance` above 0 the volume falls off with the distance to the listener (the
/// scene's "MainCamera"), to silence at that distance; a car across town is not heard at all.
///
///     {"type": "AudioSource", "loop": true, "volume": 0},
///     {"type": "EngineSound", "idleClip": "bikeIdle", "driveClip": "bikeEngine",
///      "topSpeed": 30, "volume": 0.6}
class EngineSound : public platform::Component {
public:
    platform::AudioClip idleClip;
    /// Played from `idleBelow` up; empty: the idle clip at every speed.
    platform::AudioClip driveClip;
    /// Metres per second.
    float idleBelow = 1.5f;
    float topSpeed = 30;
    float minPitch = 0.8f;
    float maxPitch = 1.8f;
    /// The loudest it plays (near the listener), 0..1.
    float volume = 0.6f;
    /// Metres; 0: heard the same everywhere (the player's own vehicle).
    float audibleDistance = 0;

    // ---- read-only ----
    /// The speed last measured, metres per second.
    float speed = 0;

    void start() override;
    void update() override;
    void onDisable() override;

    static void describe(platform::TypeInfo<EngineSound>& t);

private:
    void playClip(const platform::AudioClip& clip);

    platform::Ref<platform::AudioSource> audio_;
    platform::Ref<platform::SceneObject> listener_;
    glm::vec3 last_{0};
    bool measured_ = false;
    bool driving_ = false;
    bool playing_ = false;
};

}  // namespace game
