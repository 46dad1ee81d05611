#include "platform/audio/AudioModule.h"

#include <dlfcn.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace platform {

// The SDL callback, kept out of the header so that it need not include SDL.
struct AudioDeviceCallback {
    static void SDLCALL run(void* user, Uint8* stream, int bytes) {
        auto& module = *static_cast<AudioModule*>(user);
        auto* out = reinterpret_cast<float*>(stream);
        std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(float) * kMixChannels);
        if (module.frameClocked_) {
            // The dummy driver drains buffers on its own timer, not the game's: the frame clock
            // moves the voices instead, so a headless run that steps faster than real time still
            // hears its clips end on time.
            std::memset(stream, 0, static_cast<std::size_t>(bytes));
            return;
        }
        module.mix(out, frames);
    }
};

namespace {

// About 21 ms a buffer: short enough that a button click sounds with its press.
constexpr Uint16 kDeviceFrames = 1024;
// Frame-clock mixing works through the frame in slices of this many frames, so a long stall
// does not need a huge scratch buffer.
constexpr std::size_t kSliceFrames = 4096;

// ALSA's own messages about a machine without a sound card ("ALSA lib confmisc.c:855:
// (parse_card) cannot find card '0'" and a dozen more) would reach the player's terminal from
// inside SDL's device open; the game's one line says the same. The library SDL loads is the one
// loaded here, so its error handler is set before SDL looks for a device. Where there is no
// ALSA library nothing happens.
void onAlsaError(const char*, int, const char*, int, const char*, ...) {}

void quietAlsa() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (alsa == nullptr) {
            return false;
        }
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (set != nullptr) {
            set(&onAlsaError);
        }
        // Kept loaded for the rest of the run, with the handler in it.
        return true;
    }();
    (void)done;
}

double realNow() {
    Engine* e = Engine::tryCurrent();
    return e ? e->time().unscaledTimeAsDouble() : 0.0;
}

}  // namespace

AudioModule::AudioModule(std::string driver) {
    queued_.reserve(64);
    inbox_.reserve(64);
    endedShared_.reserve(64);
    endedLocal_.reserve(64);
    if (driver.empty()) {
        Engine* e = Engine::tryCurrent();
        if (e != nullptr && e->options().headless) {
            driver = "dummy";
        }
    }
    openDevice(driver);
}

AudioModule::~AudioModule() {
    if (device_ != 0) {
        // Joins the audio thread: nothing touches the mixer after this.
        SDL_CloseAudioDevice(device_);
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioModule::openDevice(const std::string& driver) {
    if (!driver.empty()) {
        // Override priority: the choice made here must win over SDL_AUDIODRIVER in the
        // environment. Reset right after, so the next engine of the process chooses afresh.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    }
    quietAlsa();
    int initialised = SDL_InitSubSystem(SDL_INIT_AUDIO);
    if (!driver.empty()) {
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    if (initialised != 0) {
        Log::warning(std::string("AUDIO: no sound device (") + SDL_GetError() +
                     "); playing silently");
        return;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = kDeviceFrames;
    want.callback = &AudioDeviceCallback::run;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts to whatever the hardware takes, so the mixer and every
    // decoded clip keep one format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        Log::warning("AUDIO: no sound device (" + why + "); playing silently");
        return;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "unknown";
    frameClocked_ = driver_ == "dummy";
    device_ = device;
    Log::info("AUDIO: sound through SDL driver \"" + driver_ + "\"" +
              (frameClocked_ ? " (voices follow the frame clock)" : ""));
    SDL_PauseAudioDevice(device_, 0);
}

void AudioModule::send(MixCommand command) {
    std::lock_guard lock(queueMutex_);
    queued_.push_back(std::move(command));
}

void AudioModule::mix(float* out, std::size_t frames) {
    {
        // Never wait on the main thread here: if it holds the queue this instant, its commands
        // simply land in the next buffer.
        std::unique_lock lock(queueMutex_, std::try_to_lock);
        if (lock.owns_lock()) {
            inbox_.swap(queued_);
        }
    }
    for (MixCommand& c : inbox_) {
        mixer_.apply(std::move(c));
    }
    inbox_.clear();
    mixer_.mix(out, frames, endedLocal_);
    if (!endedLocal_.empty()) {
        std::unique_lock lock(queueMutex_, std::try_to_lock);
        if (lock.owns_lock()) {
            endedShared_.insert(endedShared_.end(), endedLocal_.begin(), endedLocal_.end());
            endedLocal_.clear();
        }
    }
}

void AudioModule::collectEnded() {
    std::vector<VoiceId> ended;
    {
        std::lock_guard lock(queueMutex_);
        ended.swap(endedShared_);
        endedShared_.reserve(64);
    }
    for (VoiceId id : ended) {
        live_.erase(id);
    }
}

void AudioModule::sceneLoaded(Engine&) {
    framesToRelease_ = kReleaseAfterFrames;
}

void AudioModule::beginFrame(Engine& engine) {
    if (device_ != 0 && !frameClocked_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        // The device went away (unplugged headphones with nothing to fall back on). Its thread
        // is gone, so the frame clock takes the voices over where they stand.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        driver_.clear();
        Log::warning("AUDIO: the sound device stopped; playing silently");
    }
    if (device_ == 0) {
        frameClocked_ = true;
    }
    // Sources first, so this frame's volume and loop changes reach the mixer with its next
    // buffer.
    std::erase_if(sources_, [this](const Ref<AudioSource>& ref) {
        AudioSource* s = ref.get();
        return s == nullptr || !s->syncVoices(*this);
    });
    if (frameClocked_) {
        // Unscaled time: music goes on while the game is paused.
        double want =
            engine.time().unscaledDeltaTime() * static_cast<double>(kMixRate) + frameCarry_;
        double whole = std::floor(want);
        frameCarry_ = want - whole;
        auto frames = static_cast<std::size_t>(whole);
        do {
            std::size_t slice = std::min(frames, kSliceFrames);
            scratch_.resize(slice * kMixChannels);
            mix(scratch_.data(), slice);
            frames -= slice;
        } while (frames > 0);
    }
    collectEnded();
    if (framesToRelease_ > 0 && --framesToRelease_ == 0) {
        AudioClip::releaseUnused(kKeptClipBytes);
    }
}

VoiceId AudioModule::play(const AudioClip& clip, float volume, bool loop, bool oneShot,
                          std::string_view source, float pitch) {
    if (!clip) {
        return 0;
    }
    if (played_.size() >= kPlayedRecordLimit) {
        played_.erase(played_.begin(), played_.begin() + long(kPlayedRecordLimit / 2));
    }
    played_.push_back(PlayedSound{clip.name(), realNow(), oneShot, loop, std::string(source)});
    VoiceId id = nextVoice_++;
    live_[id] = LiveVoice{};
    MixCommand c;
    c.kind = MixCommand::Kind::Start;
    c.voice = id;
    c.clip = clip.samples();
    c.volume = volume;
    c.loop = loop;
    c.pitch = pitch;
    send(std::move(c));
    return id;
}

void AudioModule::stop(VoiceId voice) {
    if (live_.erase(voice) == 0) {
        return;
    }
    send(MixCommand{MixCommand::Kind::Stop, voice, nullptr, 0, false});
}

void AudioModule::setPaused(VoiceId voice, bool paused) {
    auto it = live_.find(voice);
    if (it == live_.end() || it->second.paused == paused) {
        return;
    }
    it->second.paused = paused;
    send(MixCommand{paused ? MixCommand::Kind::Pause : MixCommand::Kind::Resume, voice, nullptr, 0,
                    false});
}

void AudioModule::setVolume(VoiceId voice, float volume) {
    if (live_.count(voice) != 0) {
        send(MixCommand{MixCommand::Kind::SetVolume, voice, nullptr, volume, false});
    }
}

void AudioModule::setLoop(VoiceId voice, bool loop) {
    if (live_.count(voice) != 0) {
        send(MixCommand{MixCommand::Kind::SetLoop, voice, nullptr, 0, loop});
    }
}

void AudioModule::setPitch(VoiceId voice, float pitch) {
    if (live_.count(voice) != 0) {
        MixCommand c{MixCommand::Kind::SetPitch, voice, nullptr, 0, false};
        c.pitch = pitch;
        send(std::move(c));
    }
}

bool AudioModule::isPlaying(VoiceId voice) const {
    auto it = live_.find(voice);
    return it != live_.end() && !it->second.paused;
}

bool AudioModule::isAlive(VoiceId voice) const {
    return live_.count(voice) != 0;
}

void AudioModule::stopAll() {
    std::vector<VoiceId> ids;
    ids.reserve(live_.size());
    for (const auto& [id, v] : live_) {
        ids.push_back(id);
    }
    for (VoiceId id : ids) {
        stop(id);
    }
}

void AudioModule::pauseAll(bool paused) {
    if (allPaused_ == paused) {
        return;
    }
    allPaused_ = paused;
    send(MixCommand{paused ? MixCommand::Kind::PauseAll : MixCommand::Kind::ResumeAll, 0, nullptr,
                    0, false});
}

bool AudioModule::playedSince(std::string_view clip, std::size_t fromIndex) const {
    for (std::size_t i = fromIndex; i < played_.size(); ++i) {
        if (played_[i].clip == clip) {
            return true;
        }
    }
    return false;
}

void AudioModule::attach(AudioSource& source) {
    Ref<AudioSource> ref(source);
    if (std::find(sources_.begin(), sources_.end(), ref) == sources_.end()) {
        sources_.push_back(ref);
    }
}

}  // namespace platform
