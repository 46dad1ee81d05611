#pragma once

#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"

namespace platform {

class AudioModule;

/// Plays clips from a scene object: one main clip (play, stop, pause, loop) and any number of
/// overlapping one-shots. stop(), pause() and unPause() act on the main clip only; one-shots
/// run their course. Disabling or destroying the source silences all of its voices.
/// Volume, mute, loop and pitch changes take effect at the next frame start.
class AudioSource final : public Component {
public:
    AudioClip clip;
    /// 0..1, for the main clip and as a factor on one-shots.
    float volume = 1;
    bool loop = false;
    /// Plays the clip each time the source becomes enabled, the first time included.
    bool playOnAwake = false;
    /// Voices keep running, unheard.
    bool mute = false;
    /// Playback rate of every voice of the source, one-shots included: 1 as recorded, 2 an
    /// octave up and twice as fast. An engine loop follows the throttle through it. Clamped to
    /// 0.25..4.
    float pitch = 1;

    AudioSource() = default;
    ~AudioSource() override;

    static void describe(TypeInfo<AudioSource>& t);

    /// Starts the clip from its beginning, cutting off (with a short fade) the one playing.
    void play();
    void stop();
    void pause();
    void unPause();
    /// Plays `other` once over whatever is playing; `volumeScale` multiplies the volume.
    void playOneShot(const AudioClip& other, float volumeScale = 1);
    /// The main clip plays unpaused, or a one-shot has not yet run out.
    bool isPlaying() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioModule;

    struct Voice {
        VoiceId id = 0;
        float scale = 1;
        float sentLevel = 0;  // the volume the mixer was last given
        float sentPitch = 1;
    };

    AudioModule* audio(const char* call);
    float level(float scale) const;
    /// Pushes volume, mute, loop and pitch changes and forgets finished voices; false once none
    /// is left.
    bool syncVoices(AudioModule& audio);
    void syncPitch(AudioModule& audio, Voice& voice) const;
    void silence();

    Voice main_;
    bool sentLoop_ = false;
    std::vector<Voice> oneShots_;
};

}  // namespace platform
