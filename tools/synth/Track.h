// The buffer that voices are summed into, and the few helpers every recipe uses to place
// sounds in it and to mix tracks together.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Dsp.h"

namespace synth {

/// Every clip is rendered at this rate; music is brought down to 22050 Hz only when it is
/// written, so nothing is synthesised close to its own folding frequency.
inline constexpr int kSampleRate = 44100;
inline constexpr double kSr = kSampleRate;

/// A mono buffer that voices are summed into. A looping track wraps writes past its end back to
/// its start: that is exactly what a listener hears when the clip repeats, so a tail that
/// crosses the loop point becomes a perfect cross-fade into the first bar instead of a cut.
/// A one-shot track grows instead, so no tail is ever chopped off.
class Track {
public:
    Track(int64_t frames, bool loops) : samples_(static_cast<size_t>(frames), 0.0), loops_(loops) {}

    void add(int64_t frame, double value) {
        if (loops_) {
            const auto n = static_cast<int64_t>(samples_.size());
            frame %= n;
            if (frame < 0) {
                frame += n;
            }
        } else if (frame < 0) {
            return;
        } else if (frame >= static_cast<int64_t>(samples_.size())) {
            samples_.resize(static_cast<size_t>(frame) + 1, 0.0);
        }
        samples_[static_cast<size_t>(frame)] += value;
    }

    void mix(const Track& other, double gain) {
        for (size_t i = 0; i < other.samples_.size(); ++i) {
            add(static_cast<int64_t>(i), gain * other.samples_[i]);
        }
    }

    int64_t frames() const { return static_cast<int64_t>(samples_.size()); }
    bool loops() const { return loops_; }
    std::vector<double>& samples() { return samples_; }
    const std::vector<double>& samples() const { return samples_; }

private:
    std::vector<double> samples_;
    bool loops_;
};

inline int64_t secondsToFrames(double seconds) {
    return std::llround(seconds * kSr);
}

/// Calls `voice(t)` once per sample for `seconds` from `start`, adding what it returns.
template <typename Voice>
inline void render(Track& track, int64_t start, double seconds, Voice&& voice) {
    const auto count = static_cast<int64_t>(std::ceil(seconds * kSr));
    for (int64_t i = 0; i < count; ++i) {
        track.add(start + i, voice(static_cast<double>(i) / kSr));
    }
}

/// 1 for most of a hit, then a smooth fall to exactly 0 at `length`: percussive envelopes only
/// approach zero, and stopping one early would leave a step.
inline double tailFade(double t, double length) {
    return 1.0 - smoothRamp((t - 0.6 * length) / (0.4 * length));
}

/// Derives independent seeds for each event, so inserting a hit does not change every other one.
inline uint64_t seedFor(uint64_t base, uint64_t index) {
    Rng mixer(base * 0x100000001B3ull + index);
    return mixer.nextU64();
}

// ---------------------------------------------------------------------------------------------
// Mixing.
// Mixing and mastering.

/// Feedback echo on a looping track. The loop is run twice so that the echoes of the last bar
/// are already present at the start of the first, as they are from the second repeat onwards.
inline void addLoopedEcho(Track& track, int64_t delay, double feedback, double wet, double toneHz) {
    std::vector<double>& x = track.samples();
    const auto n = static_cast<int64_t>(x.size());
    const std::vector<double> dry = x;
    std::vector<double> line(x.size(), 0.0);
    OnePole tone;
    for (int64_t pass = 0; pass < 2; ++pass) {
        for (int64_t i = 0; i < n; ++i) {
            double delayed = line[static_cast<size_t>((i - delay % n + n) % n)];
            double fed =
                tone.lowPass(dry[static_cast<size_t>(i)] + feedback * delayed, toneHz, kSr);
            line[static_cast<size_t>(i)] = fed;
            if (pass == 1) {
                x[static_cast<size_t>(i)] = dry[static_cast<size_t>(i)] + wet * delayed;
            }
        }
    }
}

/// Dips a track briefly on every kick so the bass and chords make room for it; the smooth dip
/// keeps sustained chords free of gain steps. Wraps at the loop point like everything else.
inline void duckOnKicks(Track& track, const std::vector<int64_t>& kicks, double depth) {
    std::vector<double> gain(track.samples().size(), 1.0);
    const auto n = static_cast<int64_t>(gain.size());
    const int64_t length = secondsToFrames(0.3);
    for (int64_t kick : kicks) {
        for (int64_t i = 0; i < length; ++i) {
            double t = static_cast<double>(i) / kSr;
            double dip = depth * smoothRamp(t / 0.006) * std::exp(-t / 0.09) * tailFade(t, 0.3);
            auto at = static_cast<size_t>(((kick + i) % n + n) % n);
            gain[at] = std::min(gain[at], 1.0 - dip);
        }
    }
    std::vector<double>& x = track.samples();
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] *= gain[i];
    }
}

inline void scaleToPeak(std::vector<double>& x, double peak) {
    double highest = 0.0;
    for (double v : x) {
        highest = std::max(highest, std::abs(v));
    }
    if (highest <= 0.0) {
        return;
    }
    for (double& v : x) {
        v *= peak / highest;
    }
}

/// Gentle tape-style saturation: rounds off the drum peaks so the mix can sit louder than
/// its loudest kick would otherwise allow.
inline void saturate(std::vector<double>& x, double drive) {
    scaleToPeak(x, 1.0);
    const double norm = std::tanh(drive);
    for (double& v : x) {
        v = std::tanh(drive * v) / norm;
    }
}

/// Runs `process(x)` over the whole track in place. A loop goes round twice and keeps the second
/// pass, so filters and delays enter the first sample with the state the last one left: exactly
/// what is heard from the second repeat on, and the seam stays clean.
template <typename Process>
void processTrack(Track& track, Process&& process) {
    std::vector<double>& x = track.samples();
    if (!track.loops()) {
        for (double& v : x) {
            v = process(v);
        }
        return;
    }
    const std::vector<double> dry = x;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < dry.size(); ++i) {
            double y = process(dry[i]);
            if (pass == 1) {
                x[i] = y;
            }
        }
    }
}

/// Adds a reverb. A one-shot first grows by `tailSeconds` so the tail can ring out, and the
/// tail's second half fades to exact silence; a loop wraps its tail onto its start.
inline void addReverb(Track& track, double size, double damping, double wet, double tailSeconds) {
    if (!track.loops()) {
        const int64_t dryFrames = track.frames();
        track.add(dryFrames + secondsToFrames(tailSeconds), 0.0);
        Reverb reverb(size, damping);
        processTrack(track, [&](double x) { return x + wet * reverb.process(x); });
        // Held through the first half of the tail, then a smooth fall to zero.
        std::vector<double>& x = track.samples();
        const double half = 0.5 * static_cast<double>(x.size() - static_cast<size_t>(dryFrames));
        for (size_t i = static_cast<size_t>(dryFrames); i < x.size(); ++i) {
            double into = static_cast<double>(i) - static_cast<double>(dryFrames) - half;
            x[i] *= 1.0 - smoothRamp(into / half);
        }
        return;
    }
    Reverb reverb(size, damping);
    processTrack(track, [&](double x) { return x + wet * reverb.process(x); });
}

/// Renders a steady sound (a noise bed, a drone) that loops without a seam: `voice(t)` runs for
/// the track's length plus `crossfade` seconds, and the overhang wraps onto the start under an
/// equal-power fade, so the two uncorrelated ends blend at constant loudness.
template <typename Voice>
void renderBed(Track& track, double crossfade, Voice&& voice) {
    const int64_t n = track.frames();
    const int64_t fade = secondsToFrames(crossfade);
    for (int64_t i = 0; i < n + fade; ++i) {
        double g = 1.0;
        if (i < fade) {
            g = std::sin(0.5 * kPi * static_cast<double>(i) / static_cast<double>(fade));
        } else if (i >= n) {
            g = std::cos(0.5 * kPi * static_cast<double>(i - n) / static_cast<double>(fade));
        }
        track.add(i, g * voice(static_cast<double>(i) / kSr));
    }
}

/// dB to a linear gain.
inline double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

}  // namespace synth
