/*
 * Turns a scene component's public fields into mixer voices. Starting a clip stores its voice id
 * with the level and pitch just sent, then attaches the source to the AudioModule. At each frame
 * start the module calls syncVoices, which drops ended voices, compares the fields with what was
 * last sent and queues only the differences. Once it reports no voices left, the module forgets
 * the source until another play attaches it again.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <atomic>

#include "platform/audio/AudioModule.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {
namespace {

// Looked up afresh on each call and never stored, so a source holds no pointer that could outlast
// the module.
AudioModule* currentAudio() {
    Engine* e = Engine::tryCurrent();
    return e ? e->module<AudioModule>() : nullptr;
}

}  // namespace

AudioSource::~AudioSource() {
    // Normally onDisable has silenced everything already; this covers a source torn down some
    // other way while the module still runs.
    if (main_.id != 0 || !oneShots_.empty()) {
        silence();
    }
}

void AudioSource::describe(TypeInfo<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("pitch", &AudioSource::pitch)
        .operation("Play", &AudioSource::play)
        .operation("Stop", &AudioSource::stop)
        .operation("Pause", &AudioSource::pause)
        .operation("UnPause", &AudioSource::unPause);
}

// Gate for the calls that start sound. stop, pause and unPause go to currentAudio directly, so
// they still act on a disabled source.
AudioModule* AudioSource::audio(const char* call) {
    AudioModule* a = currentAudio();
    if (a == nullptr) {
        // Once per process: a tool or test that runs without sound would otherwise get a line
        // for every click.
        static std::atomic<bool> warned{false};
        // exchange returns the old value, so only the first caller logs, even if two arrive
        // together.
        if (!warned.exchange(true)) {
            Log::warning(std::string("AUDIO: AudioSource.") + call +
                         " with no AudioModule in the engine; nothing plays or is recorded");
        }
        return nullptr;
    }
    if (!isActiveAndEnabled()) {
        Log::warning("AUDIO: \"" + object().path() + "\" AudioSource." + call +
                     " while inactive or disabled; nothing plays");
        return nullptr;
    }
    return a;
}

// Volume 0.8 with scale 0.5 gives 0.4, and volume 2 with scale 1 gives 1. Negative values and NaN
// fail the comparison and give 0.
float AudioSource::level(float scale) const {
    if (mute) {
        return 0;
    }
    float l = volume * scale;
    return l > 0 ? std::min(l, 1.0f) : 0.0f;
}

void AudioSource::play() {
    AudioModule* a = audio("play");
    if (a == nullptr) {
        return;
    }
    if (!clip) {
        Log::warning("AUDIO: \"" + object().path() + "\" AudioSource.play has no clip");
        return;
    }
    // Must come before main_ is overwritten: a looping voice whose id was lost here would play on
    // with no way for this source to stop it.
    if (main_.id != 0) {
        a->stop(main_.id);
    }
    // Computed once and used both for the command and as the sent values, so the next sync finds
    // nothing to repeat.
    float l = level(1);
    float p = AudioMixer::clampPitch(pitch);
    main_ = Voice{a->play(clip, l, loop, false, object().path(), p), 1, l, p};
    sentLoop_ = loop;
    a->attach(*this);
}

void AudioSource::playOneShot(const AudioClip& other, float volumeScale) {
    AudioModule* a = audio("playOneShot");
    if (a == nullptr) {
        return;
    }
    if (!other) {
        Log::warning("AUDIO: \"" + object().path() + "\" AudioSource.playOneShot has no clip");
        return;
    }
    float l = level(volumeScale);
    float p = AudioMixer::clampPitch(pitch);
    // The scale is kept with the voice because later syncs recompute its level from the current
    // volume.
    oneShots_.push_back(
        Voice{a->play(other, l, false, true, object().path(), p), volumeScale, l, p});
    a->attach(*this);
}

void AudioSource::stop() {
    if (main_.id == 0) {
        return;
    }
    if (AudioModule* a = currentAudio()) {
        a->stop(main_.id);
    }
    main_ = Voice{};
}

void AudioSource::pause() {
    if (AudioModule* a = currentAudio(); a != nullptr && main_.id != 0) {
        a->setPaused(main_.id, true);
    }
}

void AudioSource::unPause() {
    if (AudioModule* a = currentAudio(); a != nullptr && main_.id != 0) {
        a->setPaused(main_.id, false);
    }
}

// The two kinds are tested differently: a paused main clip does not count, while a one-shot counts
// for as long as it is alive.
bool AudioSource::isPlaying() const {
    AudioModule* a = currentAudio();
    if (a == nullptr) {
        return false;
    }
    if (main_.id != 0 && a->isPlaying(main_.id)) {
        return true;
    }
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [a](const Voice& v) { return a->isAlive(v.id); });
}

// Runs while the module is erasing from its source list, so nothing in here may call attach, which
// can grow that list. Ended voices are forgotten first so that no command is queued for them.
bool AudioSource::syncVoices(AudioModule& a) {
    if (main_.id != 0 && !a.isAlive(main_.id)) {
        main_ = Voice{};
    }
    std::erase_if(oneShots_, [&a](const Voice& v) { return !a.isAlive(v.id); });
    if (main_.id != 0) {
        if (float l = level(1); l != main_.sentLevel) {
            a.setVolume(main_.id, l);
            main_.sentLevel = l;
        }
        if (loop != sentLoop_) {
            a.setLoop(main_.id, loop);
            sentLoop_ = loop;
        }
        syncPitch(a, main_);
    }
    for (Voice& v : oneShots_) {
        if (float l = level(v.scale); l != v.sentLevel) {
            a.setVolume(v.id, l);
            v.sentLevel = l;
        }
        syncPitch(a, v);
    }
    return main_.id != 0 || !oneShots_.empty();
}

void AudioSource::syncPitch(AudioModule& a, Voice& v) const {
    // Compared after clamping, so a script that keeps writing an out-of-range value does not
    // send a command every frame.
    float p = AudioMixer::clampPitch(pitch);
    if (p != v.sentPitch) {
        a.setPitch(v.id, p);
        v.sentPitch = p;
    }
}

// Safe to repeat, as happens when disabling is followed by destruction: the ids are cleared even
// without a module, and a second pass finds none. It does not touch object(), which matters
// because the destructor calls it.
void AudioSource::silence() {
    if (AudioModule* a = currentAudio()) {
        if (main_.id != 0) {
            a->stop(main_.id);
        }
        for (const Voice& v : oneShots_) {
            a->stop(v.id);
        }
    }
    main_ = Voice{};
    oneShots_.clear();
}

// play() refuses a source that is not active and enabled, so both must already hold when this
// runs. A missing clip is skipped here without play()'s warning.
void AudioSource::onEnable() {
    if (playOnAwake && clip) {
        play();
    }
}

void AudioSource::onDisable() {
    silence();
}

void AudioSource::onDestroy() {
    silence();
}

}  // namespace platform
