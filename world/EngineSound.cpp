#include "world/EngineSound.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace game {

namespace {
// How fast the measured speed follows the motion, per second: bodies move in physics steps,
// not every frame, so a single frame's motion jumps between none and a step's worth.
constexpr float kSpeedSmoothing = 6;
}  // namespace

void EngineSound::describe(platform::TypeInfo<EngineSound>& t) {
    t.field("idleClip", &EngineSound::idleClip)
        .field("driveClip", &EngineSound::driveClip)
        .field("idleBelow", &EngineSound::idleBelow)
        .field("topSpeed", &EngineSound::topSpeed)
        .field("minPitch", &EngineSound::minPitch)
        .field("maxPitch", &EngineSound::maxPitch)
        .field("volume", &EngineSound::volume)
        .field("audibleDistance", &EngineSound::audibleDistance)
        .field("speed", &EngineSound::speed);
}

void EngineSound::start() {
    audio_ = getComponent<platform::AudioSource>();
    listener_ = engine().world().find("MainCamera");
    last_ = node().position();
    measured_ = true;
}

void EngineSound::onDisable() {
    if (platform::AudioSource* audio = audio_.get()) {
        audio->stop();
    }
    playing_ = false;
}

void EngineSound::playClip(const platform::AudioClip& clip) {
    platform::AudioSource* audio = audio_.get();
    if (audio == nullptr || !clip) {
        return;
    }
    audio->clip = clip;
    audio->loop = true;
    audio->play();
    playing_ = true;
}

void EngineSound::update() {
    platform::AudioSource* audio = audio_.get();
    if (audio == nullptr) {
        return;
    }
    const float dt = engine().time().deltaTime();
    const glm::vec3 here = node().position();
    if (dt > 0 && measured_) {
        const float now = glm::distance(here, last_) / dt;
        speed += (now - speed) * std::min(1.0f, kSpeedSmoothing * dt);
    }
    last_ = here;

    const bool drive = driveClip && speed >= idleBelow;
    if (!playing_ || drive != driving_) {
        driving_ = drive;
        playClip(drive ? driveClip : idleClip);
    }
    const float t = topSpeed > 0 ? std::clamp(speed / topSpeed, 0.0f, 1.0f) : 0.0f;
    audio->pitch = minPitch + (maxPitch - minPitch) * t;

    float level = volume;
    if (audibleDistance > 0) {
        platform::SceneObject* ear = listener_.get();
        const float d = ear != nullptr ? glm::distance(ear->node().position(), here) : 0.0f;
        // Falls off as the square of the distance's share, as a sound fades across a street.
        const float share = std::clamp(1.0f - d / audibleDistance, 0.0f, 1.0f);
        level *= share * share;
    }
    audio->volume = level;
}

}  // namespace game
