#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace platform {

using VoiceId = std::uint64_t;

/// One change to the mixer's voices, made on the main thread and applied on the audio thread.
struct MixCommand {
    enum class Kind {
        Start,
        Stop,
        Pause,
        Resume,
        SetVolume,
        SetLoop,
        PauseAll,
        ResumeAll,
        SetPitch
    };
    Kind kind = Kind::Stop;
    VoiceId voice = 0;
    std::shared_ptr<const ClipSamples> clip;  // Start
    float volume = 1;                         // Start, SetVolume
    bool loop = false;                        // Start, SetLoop
    float pitch = 1;                          // Start, SetPitch
};

/// Sums the playing voices into interleaved stereo float buffers. Owned by whichever thread
/// renders sound (the device callback, or the main thread when nothing drains a device); it
/// takes no locks and allocates nothing while mixing once its voice list has grown.
class AudioMixer {
public:
    /// Gain changes (stop, pause, volume) ramp over this many frames, about 2 ms: long enough to
    /// keep a cut from clicking, short enough that a stop still sounds immediate.
    static constexpr std::size_t kFadeFrames = 96;
    /// Sums below this pass through untouched; above it they bend smoothly towards full scale.
    static constexpr float kLimitKnee = 0.8f;
    /// Playback rates a voice may take: two octaves either way covers an engine from idle to
    /// red line, and the bound keeps a broken value from skipping through a clip in a frame.
    static constexpr float kMinPitch = 0.25f;
    static constexpr float kMaxPitch = 4.0f;

    AudioMixer();

    void apply(MixCommand command);
    /// Writes `frames` frames into `out` (2 floats each), replacing what was there, and appends
    /// the voices that finished (ran out or faded out after a stop) to `ended`.
    void mix(float* out, std::size_t frames, std::vector<VoiceId>& ended);

    /// The soft limit applied to the sum: identity up to the knee, never beyond ±1.
    static float limit(float x);
    /// `p` within kMinPitch..kMaxPitch; 1 for NaN.
    static float clampPitch(float p);

    std::size_t voiceCount() const { return voices_.size(); }
    bool hasVoice(VoiceId id) const;
    /// The frame a voice plays next; 0 for an unknown voice.
    std::size_t position(VoiceId id) const;

private:
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const ClipSamples> clip;
        std::size_t position = 0;
        float volume = 1;     // where the gain is heading while playing
        float gain = 1;       // what is applied now
        float pitch = 1;      // clip frames per output frame
        double fraction = 0;  // how far past `position` the read point is, 0..1
        bool loop = false;
        bool paused = false;
        bool stopping = false;
    };

    Voice* find(VoiceId id);
    /// Mixes one voice; returns true when it has finished.
    bool mixVoice(Voice& v, float* out, std::size_t frames) const;

    std::vector<Voice> voices_;
    bool allPaused_ = false;
};

}  // namespace platform
