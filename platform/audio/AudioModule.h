#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/EngineModule.h"
#include "platform/core/Ref.h"

namespace platform {

class AudioSource;
class Engine;

/// One sound that was asked to play, as tests and play scripts read it back.
struct PlayedSound {
    std::string clip;
    /// Unscaled engine seconds when it was asked for.
    double time = 0;
    bool oneShot = false;
    bool loop = false;
    /// The object path of the AudioSource that played it; empty for sounds played directly.
    std::string source;
};

/// The sound device and the mixer behind every AudioSource. Opens the device when it is made:
/// SDL's dummy driver in headless runs, the machine's own otherwise. With no device it plays
/// silently: every call still works, voices still run their length and the record still fills.
///
/// All calls are for the main thread. They queue commands that the audio thread picks up at its
/// next buffer, so nothing here ever waits for sound to be rendered.
class AudioModule final : public EngineModule {
public:
    /// `driver`: an SDL audio driver to use instead of the usual one (tests force a broken one).
    explicit AudioModule(std::string driver = {});
    ~AudioModule() override;
    AudioModule(const AudioModule&) = delete;
    AudioModule& operator=(const AudioModule&) = delete;

    /// Starts `clip` from its beginning as a new voice and records it; 0 for an empty clip.
    /// `volume` is clamped to 0..1, `pitch` (the playback rate: 2 is an octave up and twice as
    /// fast) to AudioMixer::kMinPitch..kMaxPitch.
    VoiceId play(const AudioClip& clip, float volume = 1, bool loop = false, bool oneShot = true,
                 std::string_view source = {}, float pitch = 1);
    /// Fades the voice out over a couple of milliseconds; it stops counting as playing at once.
    void stop(VoiceId voice);
    void setPaused(VoiceId voice, bool paused);
    void setVolume(VoiceId voice, float volume);
    void setLoop(VoiceId voice, bool loop);
    /// Changes the playback rate from the next buffer on, without a jump in the sound.
    void setPitch(VoiceId voice, float pitch);
    /// Started, not yet run out or stopped, and not paused. Voices end at frame starts.
    bool isPlaying(VoiceId voice) const;
    /// Started and not yet run out or stopped, paused or not.
    bool isAlive(VoiceId voice) const;
    std::size_t liveVoices() const { return live_.size(); }
    void stopAll();

    /// Holds every voice where it is (the window lost focus) and lets them go on again.
    void pauseAll(bool paused);
    bool allPaused() const { return allPaused_; }

    /// True when no device could be opened.
    bool silent() const { return device_ == 0; }
    /// The SDL driver in use ("pulseaudio", "dummy"); empty when silent.
    const std::string& driver() const { return driver_; }

    /// Every sound asked to play since the module was made or the record was cleared, in order;
    /// of a long session, the latest: past kPlayedRecordLimit sounds the older half goes (the
    /// indices of those left shift down), so hours of gunfire do not fill memory.
    const std::vector<PlayedSound>& played() const { return played_; }
    static constexpr std::size_t kPlayedRecordLimit = 2048;
    /// Whether `clip` was asked to play at or after index `fromIndex` of played().
    bool playedSince(std::string_view clip, std::size_t fromIndex = 0) const;
    void clearRecord() { played_.clear(); }

    void beginFrame(Engine& engine) override;
    /// Lets go of the clips the last scene alone used, keeping kKeptClipBytes of them decoded,
    /// kReleaseAfterFrames frames after a scene has come in: by then the mixer has let go of
    /// the last scene's voices (they fade out over a few milliseconds).
    void sceneLoaded(Engine& engine) override;
    static constexpr int kReleaseAfterFrames = 30;

    /// Samples of clips no scene holds that a scene change keeps decoded: the latest used short
    /// sounds. A music track (some ten megabytes) is not kept: a level played again decodes its
    /// music anew while its cut-scene plays, rather than every city's music staying in memory.
    static constexpr std::size_t kKeptClipBytes = std::size_t(4) << 20;

private:
    friend class AudioSource;
    friend struct AudioDeviceCallback;

    struct LiveVoice {
        bool paused = false;
    };

    void openDevice(const std::string& driver);
    void send(MixCommand command);
    /// Applies queued commands, mixes `frames` frames into `out` and hands finished voices back.
    /// Runs on the audio thread, or on the main thread when the frame clock drives the voices.
    void mix(float* out, std::size_t frames);
    void collectEnded();
    /// AudioSources with voices push their volume, mute and loop changes each frame.
    void attach(AudioSource& source);

    // Main thread.
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    // No device drains the mixer, so the frame clock advances it. Read by the device callback.
    std::atomic<bool> frameClocked_{true};
    bool allPaused_ = false;
    std::string driver_;
    VoiceId nextVoice_ = 1;
    std::unordered_map<VoiceId, LiveVoice> live_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<PlayedSound> played_;
    std::vector<float> scratch_;
    double frameCarry_ = 0;
    int framesToRelease_ = 0;

    // Shared between the threads, under queueMutex_, each side holding it only to swap lists.
    std::mutex queueMutex_;
    std::vector<MixCommand> queued_;
    std::vector<VoiceId> endedShared_;

    // Audio thread (or the main thread in frame-clock mode).
    AudioMixer mixer_;
    std::vector<MixCommand> inbox_;
    std::vector<VoiceId> endedLocal_;
};

}  // namespace platform
