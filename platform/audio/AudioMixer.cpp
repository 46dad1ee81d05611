#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr float kGainStep = 1.0f / static_cast<float>(AudioMixer::kFadeFrames);

float clampVolume(float v) {
    // NaN from a broken script value must not poison the whole mix.
    if (!(v > 0)) {
        return 0;
    }
    return v > 1 ? 1 : v;
}

}  // namespace

AudioMixer::AudioMixer() {
    // Enough for every sound a busy scene plays at once, so the audio thread does not allocate.
    voices_.reserve(64);
}

AudioMixer::Voice* AudioMixer::find(VoiceId id) {
    for (Voice& v : voices_) {
        if (v.id == id) {
            return &v;
        }
    }
    return nullptr;
}

bool AudioMixer::hasVoice(VoiceId id) const {
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

std::size_t AudioMixer::position(VoiceId id) const {
    for (const Voice& v : voices_) {
        if (v.id == id) {
            return v.position;
        }
    }
    return 0;
}

void AudioMixer::apply(MixCommand c) {
    using K = MixCommand::Kind;
    if (c.kind == K::PauseAll || c.kind == K::ResumeAll) {
        allPaused_ = c.kind == K::PauseAll;
        return;
    }
    if (c.kind == K::Start) {
        if (c.voice == 0 || c.clip == nullptr || find(c.voice) != nullptr) {
            return;
        }
        Voice v;
        v.id = c.voice;
        v.clip = std::move(c.clip);
        v.volume = clampVolume(c.volume);
        // Clips are authored to start at silence, so a new voice starts at full gain and its
        // attack stays sharp.
        v.gain = v.volume;
        v.loop = c.loop;
        v.pitch = clampPitch(c.pitch);
        voices_.push_back(std::move(v));
        return;
    }
    Voice* v = find(c.voice);
    if (v == nullptr) {
        return;  // already finished: the main thread learns of it a buffer later
    }
    switch (c.kind) {
        case K::Stop:
            v->stopping = true;
            break;
        case K::Pause:
            v->paused = true;
            break;
        case K::Resume:
            v->paused = false;
            break;
        case K::SetVolume:
            v->volume = clampVolume(c.volume);
            break;
        case K::SetLoop:
            v->loop = c.loop;
            break;
        case K::SetPitch:
            v->pitch = clampPitch(c.pitch);
            break;
        default:
            break;
    }
}

bool AudioMixer::mixVoice(Voice& v, float* out, std::size_t frames) const {
    const std::size_t length = v.clip->frames();
    if (length == 0) {
        return true;
    }
    const float* samples = v.clip->samples.data();
    const bool silenced = v.paused || allPaused_ || v.stopping;
    const float target = silenced ? 0.0f : v.volume;
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.gain < target) {
            v.gain = std::min(target, v.gain + kGainStep);
        } else if (v.gain > target) {
            v.gain = std::max(target, v.gain - kGainStep);
        } else if (silenced && v.gain == 0) {
            if (v.stopping) {
                return true;
            }
            return false;  // paused: hold the place until resumed
        }
        // Linear interpolation towards the next frame: at pitch 1 the weight stays 0 and the
        // clip's own samples come out unchanged. A loop reads across its seam into frame 0.
        const float* s = samples + v.position * kMixChannels;
        float l = s[0];
        float r = s[1];
        if (v.fraction > 0) {
            std::size_t next = v.position + 1;
            const float* n =
                next < length ? samples + next * kMixChannels : (v.loop ? samples : nullptr);
            const auto w = static_cast<float>(v.fraction);
            l += ((n ? n[0] : 0.0f) - l) * w;
            r += ((n ? n[1] : 0.0f) - r) * w;
        }
        out[i * 2] += l * v.gain;
        out[i * 2 + 1] += r * v.gain;
        v.fraction += v.pitch;
        const auto whole = static_cast<std::size_t>(v.fraction);
        v.fraction -= static_cast<double>(whole);
        v.position += whole;
        if (v.position >= length) {
            if (!v.loop) {
                return true;
            }
            v.position %= length;
        }
    }
    return false;
}

void AudioMixer::mix(float* out, std::size_t frames, std::vector<VoiceId>& ended) {
    std::fill(out, out + frames * kMixChannels, 0.0f);
    for (Voice& v : voices_) {
        if (mixVoice(v, out, frames)) {
            ended.push_back(v.id);
            v.id = 0;
        }
    }
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.id == 0; }),
        voices_.end());
    for (std::size_t i = 0; i < frames * kMixChannels; ++i) {
        out[i] = limit(out[i]);
    }
}

float AudioMixer::clampPitch(float p) {
    if (!(p == p)) {
        return 1;
    }
    return std::clamp(p, kMinPitch, kMaxPitch);
}

float AudioMixer::limit(float x) {
    float a = std::fabs(x);
    if (!(a > kLimitKnee)) {
        return a == a ? x : 0.0f;
    }
    constexpr float room = 1.0f - kLimitKnee;
    float bent = kLimitKnee + room * std::tanh((a - kLimitKnee) / room);
    return x < 0 ? -bent : bent;
}

}  // namespace platform
