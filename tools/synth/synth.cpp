// mp_synth: renders the game's sound clips from code, so that the audio in content/audio can be
// rebuilt, tweaked and reviewed like any other source instead of being an opaque binary.
//
//   mp_synth OUT_DIR [clip...]     clips: levelComplete levelFailed button gamePlay (default: all)
//
// Output is deterministic: all noise comes from seeded generators, so two runs give
// byte-identical files and a regenerated clip only shows up in a diff when its recipe changed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Dsp.h"
#include "WavWriter.h"

namespace synth {
namespace {

constexpr int kSampleRate = 44100;
constexpr double kSr = kSampleRate;
// -3 dBFS leaves headroom for the mixer when a jingle lands on top of the music.
const double kPeak = std::pow(10.0, -3.0 / 20.0);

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

int64_t secondsToFrames(double seconds) {
    return std::llround(seconds * kSr);
}

/// Calls `voice(t)` once per sample for `seconds` from `start`, adding what it returns.
template <typename Voice>
void render(Track& track, int64_t start, double seconds, Voice&& voice) {
    const auto count = static_cast<int64_t>(std::ceil(seconds * kSr));
    for (int64_t i = 0; i < count; ++i) {
        track.add(start + i, voice(static_cast<double>(i) / kSr));
    }
}

/// 1 for most of a hit, then a smooth fall to exactly 0 at `length`: percussive envelopes only
/// approach zero, and stopping one early would leave a step.
double tailFade(double t, double length) {
    return 1.0 - smoothRamp((t - 0.6 * length) / (0.4 * length));
}

/// Derives independent seeds for each event, so inserting a hit does not change every other one.
uint64_t seedFor(uint64_t base, uint64_t index) {
    Rng mixer(base * 0x100000001B3ull + index);
    return mixer.nextU64();
}

// ---------------------------------------------------------------------------------------------
// Instruments. Each plays one note into a track; `velocity` scales it (about 0..1).

void playKick(Track& track, int64_t start, double velocity, uint64_t seed) {
    constexpr double kLength = 0.42;
    SineOscillator body;
    Rng noise(seed);
    Svf clickTone;
    render(track, start, kLength, [&](double t) {
        // The fast pitch drop is what makes a sine read as a kick rather than a tone.
        double freq = 46.0 + 130.0 * std::exp(-t / 0.032);
        double amp = smoothRamp(t / 0.0015) * std::exp(-t / 0.22);
        double click = clickTone.lowPass(noise.bipolar(), 3500.0, 0.7, kSr) * std::exp(-t / 0.004);
        return velocity * tailFade(t, kLength) * (amp * body.next(freq, kSr) + 0.35 * click);
    });
}

void playSnare(Track& track, int64_t start, double velocity, uint64_t seed) {
    constexpr double kLength = 0.32;
    SineOscillator body;
    Rng noise(seed);
    Svf highPass;
    Svf lowPass;
    render(track, start, kLength, [&](double t) {
        double attack = smoothRamp(t / 0.0008);
        double tone = body.next(175.0 + 45.0 * std::exp(-t / 0.02), kSr) * std::exp(-t / 0.055);
        double hiss = highPass.highPass(noise.bipolar(), 1200.0, 0.7, kSr);
        hiss = lowPass.lowPass(hiss, 8000.0, 0.7, kSr) * std::exp(-t / 0.1);
        return velocity * attack * tailFade(t, kLength) * (0.55 * tone + 0.75 * hiss);
    });
}

void playHat(Track& track, int64_t start, double velocity, bool open, uint64_t seed) {
    const double length = open ? 0.4 : 0.09;
    const double decay = open ? 0.11 : 0.022;
    Rng noise(seed);
    Svf highPass;
    OnePole soften;
    render(track, start, length, [&](double t) {
        double hiss = highPass.highPass(noise.bipolar(), 7000.0, 0.9, kSr);
        hiss = soften.lowPass(hiss, 13000.0, kSr);
        return velocity * smoothRamp(t / 0.0004) * std::exp(-t / decay) * tailFade(t, length) *
               hiss;
    });
}

void playCrash(Track& track, int64_t start, double velocity, uint64_t seed) {
    constexpr double kLength = 1.8;
    Rng noise(seed);
    Svf highPass;
    Svf lowPass;
    render(track, start, kLength, [&](double t) {
        double hiss = highPass.highPass(noise.bipolar(), 3500.0, 0.6, kSr);
        hiss = lowPass.lowPass(hiss, 11000.0, 0.6, kSr);
        return velocity * smoothRamp(t / 0.003) * std::exp(-t / 0.45) * tailFade(t, kLength) * hiss;
    });
}

void playBass(Track& track, int64_t start, double gate, double pitch, double velocity,
              uint64_t seed) {
    const Adsr env{0.003, 0.12, 0.55, 0.04};
    const double freq = midiToHz(pitch);
    Rng rng(seed);
    BlepOscillator saw(BlepOscillator::Shape::Saw, rng.unit());
    SineOscillator sub;
    Svf filter;
    render(track, start, env.length(gate), [&](double t) {
        // A plucked filter sweep on every note gives the line its drive without getting louder.
        double cutoff = 160.0 + 2400.0 * velocity * std::exp(-t / 0.07);
        double x = 0.65 * saw.next(freq, kSr) + 0.55 * sub.next(0.5 * freq, kSr);
        return velocity * env.level(t, gate) * filter.lowPass(x, cutoff, 1.3, kSr);
    });
}

void playLead(Track& track, int64_t start, double gate, double pitch, double velocity,
              uint64_t seed) {
    const Adsr env{0.012, 0.25, 0.7, 0.12};
    Rng rng(seed);
    BlepOscillator pulse(BlepOscillator::Shape::Pulse, rng.unit(), 0.42);
    BlepOscillator saw(BlepOscillator::Shape::Saw, rng.unit());
    SineOscillator lfo(rng.unit());
    Svf filter;
    render(track, start, env.length(gate), [&](double t) {
        // Vibrato only on held notes, eased in so short notes stay in tune.
        double depth = 0.18 * smoothRamp((t - 0.12) / 0.25);
        double freq = midiToHz(pitch + depth * lfo.next(5.6, kSr));
        double x = 0.55 * pulse.next(freq * 1.003, kSr) + 0.45 * saw.next(freq * 0.997, kSr);
        double cutoff = 1600.0 + 3200.0 * std::exp(-t / 0.18);
        return velocity * env.level(t, gate) * filter.lowPass(x, cutoff, 1.1, kSr);
    });
}

void playPluck(Track& track, int64_t start, double pitch, double velocity, uint64_t seed) {
    const Adsr env{0.002, 0.09, 0.0, 0.06};
    constexpr double kGate = 0.07;
    const double freq = midiToHz(pitch);
    Rng rng(seed);
    BlepOscillator saw(BlepOscillator::Shape::Saw, rng.unit());
    BlepOscillator pulse(BlepOscillator::Shape::Pulse, rng.unit(), 0.3);
    Svf filter;
    render(track, start, env.length(kGate), [&](double t) {
        double cutoff = 700.0 + 3500.0 * std::exp(-t / 0.05);
        double x = 0.6 * saw.next(freq, kSr) + 0.4 * pulse.next(freq * 2.0, kSr);
        return velocity * env.level(t, kGate) * filter.lowPass(x, cutoff, 1.5, kSr);
    });
}

void playPad(Track& track, int64_t start, double gate, double pitch, double velocity, double cutoff,
             double release, uint64_t seed) {
    const Adsr env{0.12, 0.5, 0.8, release};
    Rng rng(seed);
    // Three slightly detuned saws beat against each other: a wide, soft chord from mono voices.
    BlepOscillator saws[3] = {{BlepOscillator::Shape::Saw, rng.unit()},
                              {BlepOscillator::Shape::Saw, rng.unit()},
                              {BlepOscillator::Shape::Saw, rng.unit()}};
    const double freqs[3] = {midiToHz(pitch - 0.09), midiToHz(pitch), midiToHz(pitch + 0.09)};
    Svf filter;
    render(track, start, env.length(gate), [&](double t) {
        double x = 0.0;
        for (int i = 0; i < 3; ++i) {
            x += saws[i].next(freqs[i], kSr);
        }
        return velocity * env.level(t, gate) * filter.lowPass(x / 3.0, cutoff, 0.8, kSr);
    });
}

void playBrass(Track& track, int64_t start, double gate, double pitch, double velocity,
               double release, double vibrato, uint64_t seed) {
    const Adsr env{0.02, 0.3, 0.75, release};
    const double freq = midiToHz(pitch);
    Rng rng(seed);
    BlepOscillator sawA(BlepOscillator::Shape::Saw, rng.unit());
    BlepOscillator sawB(BlepOscillator::Shape::Saw, rng.unit());
    SineOscillator lfo;
    Svf filter;
    render(track, start, env.length(gate), [&](double t) {
        // Brass brightens as it speaks: the filter opens with the attack, then settles.
        double open = smoothRamp(t / 0.06) * (0.55 + 0.45 * std::exp(-t / 0.3));
        double bend = vibrato * smoothRamp((t - 0.15) / 0.3) * lfo.next(5.5, kSr);
        double f = freq * std::pow(2.0, bend / 12.0);
        double x = 0.5 * sawA.next(f * 1.002, kSr) + 0.5 * sawB.next(f * 0.998, kSr);
        double cutoff = 1.5 * freq + 5200.0 * open;
        return velocity * env.level(t, gate) * filter.lowPass(x, cutoff, 0.9, kSr);
    });
}

void playBell(Track& track, int64_t start, double pitch, double velocity, double decay) {
    // Slightly stretched partials: bright and glassy without the metallic clang of FM bells.
    constexpr double kRatios[] = {1.0, 2.0, 3.0, 4.16, 5.43};
    constexpr double kLevels[] = {1.0, 0.45, 0.22, 0.1, 0.05};
    const double freq = midiToHz(pitch);
    const double length = 5.0 * decay;
    render(track, start, length, [&](double t) {
        double x = 0.0;
        for (size_t k = 0; k < std::size(kRatios); ++k) {
            double f = freq * kRatios[k];
            if (f > 0.42 * kSr) {
                break;  // above this it would fold back as an inharmonic whistle
            }
            double partialDecay = decay / (1.0 + 0.8 * static_cast<double>(k));
            x += kLevels[k] * std::exp(-t / partialDecay) * std::sin(2.0 * kPi * f * t);
        }
        return velocity * smoothRamp(t / 0.002) * tailFade(t, length) * x;
    });
}

/// A soft, flute-like voice for the "failed" phrase: few, weak harmonics, so it never bites.
void playSoft(Track& track, int64_t start, double gate, double pitch, double velocity, double droop,
              uint64_t seed) {
    const Adsr env{0.04, 0.3, 0.8, 0.4};
    constexpr double kLevels[] = {1.0, 0.18, 0.1, 0.04, 0.03};
    Rng rng(seed);
    SineOscillator lfo(rng.unit());
    double phase = 0.0;
    render(track, start, env.length(gate), [&](double t) {
        double vibrato = 0.12 * smoothRamp((t - 0.15) / 0.3) * lfo.next(5.0, kSr);
        double sag = droop * smoothRamp((t - 0.4 * gate) / (0.6 * gate + 0.3));
        double freq = midiToHz(pitch + vibrato - sag);
        double x = 0.0;
        for (size_t k = 0; k < std::size(kLevels); ++k) {
            x += kLevels[k] * std::sin(2.0 * kPi * static_cast<double>(k + 1) * phase);
        }
        phase += freq / kSr;
        phase -= std::floor(phase);
        return velocity * env.level(t, gate) * x;
    });
}

// ---------------------------------------------------------------------------------------------
// Mixing and mastering.

/// Feedback echo on a looping track. The loop is run twice so that the echoes of the last bar
/// are already present at the start of the first, as they are from the second repeat onwards.
void addLoopedEcho(Track& track, int64_t delay, double feedback, double wet, double toneHz) {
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
void duckOnKicks(Track& track, const std::vector<int64_t>& kicks, double depth) {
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

void scaleToPeak(std::vector<double>& x, double peak) {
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
void saturate(std::vector<double>& x, double drive) {
    scaleToPeak(x, 1.0);
    const double norm = std::tanh(drive);
    for (double& v : x) {
        v = std::tanh(drive * v) / norm;
    }
}

/// Removes DC and scales to the target peak, then converts to 16-bit.
/// For a loop the mean is simply subtracted (a constant keeps the seam intact). For a one-shot
/// the correction is shaped by a window that is zero at both ends, so the clip still starts and
/// ends on silence and the mixer never hears a step when it starts or stops it.
std::vector<int16_t> master(const Track& track) {
    std::vector<double> x = track.samples();
    if (!track.loops()) {
        // A few milliseconds of true silence at the end, for decoders that skip the last block.
        x.resize(x.size() + static_cast<size_t>(secondsToFrames(0.004)), 0.0);
    }
    const auto n = static_cast<double>(x.size());
    double mean = 0.0;
    for (double v : x) {
        mean += v;
    }
    mean /= n;
    if (track.loops()) {
        for (double& v : x) {
            v -= mean;
        }
    } else {
        std::vector<double> window(x.size());
        double windowSum = 0.0;
        for (size_t i = 0; i < x.size(); ++i) {
            double s = std::sin(kPi * static_cast<double>(i) / (n - 1.0));
            window[i] = s * s;
            windowSum += window[i];
        }
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] -= mean * n * window[i] / windowSum;
        }
    }
    scaleToPeak(x, kPeak);
    std::vector<int16_t> pcm(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        long q = std::lround(x[i] * 32767.0);
        pcm[i] = static_cast<int16_t>(std::clamp(q, -32767L, 32767L));
    }
    return pcm;
}

// ---------------------------------------------------------------------------------------------
// The clips.

Track makeLevelComplete() {
    constexpr uint64_t kSeed = 0xC0FFEE01;
    Track track(secondsToFrames(2.0), false);
    // Pickup: a quick rising G-C-E-G, rung like a harp so the notes overlap into a chord.
    const double pickup[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) {
        int64_t at = secondsToFrames(0.1 * i);
        playBrass(track, at, 0.08, pickup[i], 0.6, 0.25, 0.0, seedFor(kSeed, i));
        playBell(track, at, pickup[i] + 12, 0.4, 0.35);
    }
    // The landing: a bright C major chord under a held top C, with a soft thump and shimmer.
    const int64_t land = secondsToFrames(0.42);
    constexpr double kHold = 0.95;
    playBrass(track, land, kHold, 84, 0.6, 0.7, 0.15, seedFor(kSeed, 10));
    const double chord[] = {60, 64, 67, 72};
    for (int i = 0; i < 4; ++i) {
        playBrass(track, land, kHold, chord[i], 0.32, 0.7, 0.0, seedFor(kSeed, 11 + i));
    }
    playPad(track, land, kHold, 48, 0.5, 900.0, 0.7, seedFor(kSeed, 20));
    playPad(track, land, kHold, 36, 0.5, 500.0, 0.7, seedFor(kSeed, 21));
    playKick(track, land, 0.4, seedFor(kSeed, 30));
    playCrash(track, land, 0.12, seedFor(kSeed, 31));
    const double sparkle[] = {88, 91, 96};
    for (int i = 0; i < 3; ++i) {
        playBell(track, land + secondsToFrames(0.07 * (i + 1)), sparkle[i], 0.18, 0.3);
    }
    return track;
}

Track makeLevelFailed() {
    constexpr uint64_t kSeed = 0xFA11ED02;
    Track track(secondsToFrames(2.2), false);
    // E-D-C-B falling onto A, over a minor iv - V - i cadence: clearly "not this time",
    // but rounded and unhurried rather than a buzzer.
    struct Note {
        double at;
        double gate;
        double pitch;
        double droop;
    };
    const Note melody[] = {{0.0, 0.26, 76, 0.0},
                           {0.32, 0.26, 74, 0.0},
                           {0.64, 0.26, 72, 0.0},
                           {0.96, 0.26, 71, 0.0},
                           {1.28, 0.5, 69, 0.2}};
    for (size_t i = 0; i < std::size(melody); ++i) {
        const Note& n = melody[i];
        playSoft(track, secondsToFrames(n.at), n.gate, n.pitch, 0.5, n.droop, seedFor(kSeed, i));
    }
    struct PadChord {
        double at;
        double gate;
        std::vector<double> pitches;
    };
    const PadChord chords[] = {
        {0.0, 0.86, {50, 53, 57}}, {0.96, 0.25, {56, 59, 62}}, {1.28, 0.5, {45, 52, 57, 60}}};
    uint64_t index = 10;
    for (const PadChord& c : chords) {
        for (double p : c.pitches) {
            playPad(track, secondsToFrames(c.at), c.gate, p, 0.22, 800.0, 0.4,
                    seedFor(kSeed, index++));
        }
    }
    return track;
}

Track makeButton() {
    // A soft "tock": a sine that drops quickly in pitch under a fast decay. No noise, no edge.
    Track track(0, false);
    constexpr double kLength = 0.085;
    SineOscillator tone;
    render(track, 0, kLength, [&](double t) {
        double freq = 900.0 + 700.0 * std::exp(-t / 0.012);
        double amp = smoothRamp(t / 0.0015) * std::exp(-t / 0.02) * tailFade(t, kLength);
        return amp * tone.next(freq, kSr);
    });
    return track;
}

// The chase loop: 150 BPM, 16 bars in A minor, exactly 16 * 16 sixteenth notes of 4410 frames.
constexpr int kBpm = 150;
constexpr int kStepFrames = kSampleRate * 60 / (kBpm * 4);
static_assert(kSampleRate * 60 % (kBpm * 4) == 0, "a sixteenth note must be whole frames");
constexpr int kStepsPerBar = 16;
constexpr int kBars = 16;
constexpr double kStepSeconds = static_cast<double>(kStepFrames) / kSampleRate;

struct Chord {
    double bassRoot;
    double tones[3];
};

constexpr Chord kAm{45, {57, 60, 64}};
constexpr Chord kF{41, {53, 57, 60}};
constexpr Chord kC{48, {55, 60, 64}};
constexpr Chord kG{43, {55, 59, 62}};
constexpr Chord kE{40, {56, 59, 64}};
// Two passes of i-VI-III-VII, then a climb that ends on the dominant, which pulls back to bar 1.
constexpr Chord kProgression[kBars] = {kAm, kF, kC,  kG,  kAm, kF, kC, kG,
                                       kF,  kG, kAm, kAm, kF,  kG, kE, kE};

struct LeadNote {
    int step;  // within the bar
    int length;
    double pitch;
};

std::vector<LeadNote> leadBar(int bar) {
    switch (bar) {
        case 0:
        case 4:
            return {{0, 3, 76}, {3, 1, 74},  {4, 2, 72}, {6, 2, 69},
                    {8, 2, 72}, {10, 2, 74}, {12, 4, 76}};
        case 1:
        case 5:
            return {{0, 3, 77}, {3, 1, 76},  {4, 2, 72}, {6, 2, 69},
                    {8, 2, 77}, {10, 2, 76}, {12, 4, 72}};
        case 2:
        case 6:
            return {{0, 3, 79}, {3, 1, 77},  {4, 2, 76}, {6, 2, 72},
                    {8, 2, 79}, {10, 2, 81}, {12, 4, 79}};
        case 3:
            return {{0, 6, 74}, {6, 2, 71}, {8, 4, 67}, {12, 2, 71}, {14, 2, 74}};
        case 7:
            return {{0, 4, 74}, {4, 4, 79}, {8, 6, 83}};
        case 8:
        case 12:
            return {{0, 6, 81}, {6, 2, 79}, {8, 4, 77}, {12, 4, bar == 8 ? 72.0 : 81.0}};
        case 9:
            return {{0, 6, 83}, {6, 2, 81}, {8, 4, 79}, {12, 4, 74}};
        case 10:
            return {{0, 8, 84}, {8, 2, 83}, {10, 2, 81}, {12, 4, 76}};
        case 11:
            return {{0, 10, 81}, {12, 2, 84}, {14, 2, 83}};
        case 13:
            return {{0, 6, 83}, {6, 2, 84}, {8, 4, 86}, {12, 4, 83}};
        case 14:
            return {{0, 6, 83}, {6, 2, 80}, {8, 4, 76}, {12, 4, 80}};
        case 15:
            return {{0, 6, 83}, {6, 2, 80}, {8, 6, 76}};
        default:
            return {};
    }
}

Track makeGamePlay() {
    constexpr uint64_t kSeed = 0x6A3E9103;
    constexpr int64_t kFrames = static_cast<int64_t>(kStepFrames) * kStepsPerBar * kBars;
    auto stepFrame = [](int bar, int step) {
        return static_cast<int64_t>(bar * kStepsPerBar + step) * kStepFrames;
    };

    Track drums(kFrames, true);
    Track bass(kFrames, true);
    Track pad(kFrames, true);
    Track lead(kFrames, true);
    Track arp(kFrames, true);
    std::vector<int64_t> kicks;
    uint64_t event = 0;

    for (int bar = 0; bar < kBars; ++bar) {
        const bool secondHalf = bar >= 8;
        const bool fillBar = bar == 7 || bar == 15;
        const Chord& chord = kProgression[bar];

        // Drums: kick on 1, 3 and the "and" of 3 (the second half adds the "and" of 2), backbeat
        // snare, hats that double up in the second half; each half ends in a snare run.
        std::vector<int> kickSteps = {0, 8, 10};
        if (secondHalf) {
            kickSteps.push_back(6);
        }
        for (int step : kickSteps) {
            playKick(drums, stepFrame(bar, step), 0.9, seedFor(kSeed, event++));
            kicks.push_back(stepFrame(bar, step));
        }
        playSnare(drums, stepFrame(bar, 4), 0.8, seedFor(kSeed, event++));
        if (fillBar) {
            const double rise[] = {0.45, 0.55, 0.7, 0.85};
            for (int i = 0; i < 4; ++i) {
                playSnare(drums, stepFrame(bar, 12 + i), rise[i], seedFor(kSeed, event++));
            }
        } else {
            playSnare(drums, stepFrame(bar, 12), 0.8, seedFor(kSeed, event++));
        }
        for (int step = 0; step < kStepsPerBar; ++step) {
            if (fillBar && step >= 12) {
                break;
            }
            const bool offbeat = step % 4 == 2;
            if (!secondHalf && step % 2 == 1) {
                continue;
            }
            const bool open = step == 14 && bar % 2 == 1;
            double velocity = offbeat ? 0.55 : (step % 2 == 0 ? 0.32 : 0.2);
            playHat(drums, stepFrame(bar, step), velocity * 0.5, open, seedFor(kSeed, event++));
        }
        if (bar == 0 || bar == 8) {
            playCrash(drums, stepFrame(bar, 0), 0.35, seedFor(kSeed, event++));
        }

        // Bass: a galloping root-octave-root figure on every beat.
        for (int beat = 0; beat < 4; ++beat) {
            const int base = beat * 4;
            double root = chord.bassRoot;
            if (bar == 15 && beat == 3) {
                // Walk up E - F# - G# so the loop lands on A.
                playBass(bass, stepFrame(bar, 12), kStepSeconds * 0.8, 40, 0.9,
                         seedFor(kSeed, event++));
                playBass(bass, stepFrame(bar, 13), kStepSeconds * 0.8, 42, 0.9,
                         seedFor(kSeed, event++));
                playBass(bass, stepFrame(bar, 14), kStepSeconds * 1.6, 44, 1.0,
                         seedFor(kSeed, event++));
                continue;
            }
            playBass(bass, stepFrame(bar, base), kStepSeconds * 1.6, root, 1.0,
                     seedFor(kSeed, event++));
            playBass(bass, stepFrame(bar, base + 2), kStepSeconds * 0.8, root + 12, 0.7,
                     seedFor(kSeed, event++));
            playBass(bass, stepFrame(bar, base + 3), kStepSeconds * 0.8, root, 0.8,
                     seedFor(kSeed, event++));
        }

        // Chords held for the bar, released just in time for the next one.
        for (double tone : chord.tones) {
            playPad(pad, stepFrame(bar, 0), kStepSeconds * 14, tone, 1.0, 1400.0, 0.2,
                    seedFor(kSeed, event++));
        }

        for (const LeadNote& note : leadBar(bar)) {
            playLead(lead, stepFrame(bar, note.step), kStepSeconds * (note.length - 0.3),
                     note.pitch, 1.0, seedFor(kSeed, event++));
        }

        // Sixteenth-note arpeggio lifts the second half.
        if (secondHalf) {
            constexpr int kPattern[kStepsPerBar] = {0, 1, 2, 3, 1, 2, 3, 2, 0, 1, 2, 3, 1, 2, 3, 2};
            for (int step = 0; step < kStepsPerBar; ++step) {
                int index = kPattern[step];
                double pitch = index == 3 ? chord.tones[0] + 24 : chord.tones[index] + 12;
                double velocity = step % 4 == 0 ? 1.0 : 0.7;
                playPluck(arp, stepFrame(bar, step), pitch, velocity, seedFor(kSeed, event++));
            }
        }
    }

    addLoopedEcho(lead, 3 * kStepFrames, 0.32, 0.3, 3000.0);
    addLoopedEcho(arp, 3 * kStepFrames, 0.25, 0.25, 2500.0);
    duckOnKicks(bass, kicks, 0.3);
    duckOnKicks(pad, kicks, 0.5);
    duckOnKicks(arp, kicks, 0.4);

    Track mix(kFrames, true);
    mix.mix(drums, 1.0);
    mix.mix(bass, 0.55);
    mix.mix(pad, 0.2);
    mix.mix(lead, 0.34);
    mix.mix(arp, 0.3);
    saturate(mix.samples(), 1.5);
    return mix;
}

struct ClipRecipe {
    std::string_view name;
    std::function<Track()> make;
};

const std::vector<ClipRecipe>& recipes() {
    static const std::vector<ClipRecipe> all = {{"levelComplete", makeLevelComplete},
                                                {"levelFailed", makeLevelFailed},
                                                {"button", makeButton},
                                                {"gamePlay", makeGamePlay}};
    return all;
}

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage: mp_synth OUT_DIR [clip...]\n  clips:");
    for (const ClipRecipe& r : recipes()) {
        std::fprintf(to, " %.*s", static_cast<int>(r.name.size()), r.name.data());
    }
    std::fprintf(to, " (default: all)\n");
}

int run(int argc, char** argv) {
    if (argc >= 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        printUsage(stdout);
        return 0;
    }
    if (argc < 2 || argv[1][0] == '\0') {
        printUsage(stderr);
        return 1;
    }
    const std::filesystem::path outDir = argv[1];

    // Check every name before writing anything, so a typo does not leave half a set behind.
    std::vector<const ClipRecipe*> chosen;
    for (int i = 2; i < argc; ++i) {
        std::string_view name = argv[i];
        if (name.ends_with(".wav")) {
            name.remove_suffix(4);
        }
        auto found = std::find_if(recipes().begin(), recipes().end(),
                                  [&](const ClipRecipe& r) { return r.name == name; });
        if (found == recipes().end()) {
            std::fprintf(stderr, "SYNTH: unknown clip \"%s\"\n", argv[i]);
            printUsage(stderr);
            return 1;
        }
        if (std::find(chosen.begin(), chosen.end(), &*found) == chosen.end()) {
            chosen.push_back(&*found);
        }
    }
    if (chosen.empty()) {
        for (const ClipRecipe& r : recipes()) {
            chosen.push_back(&r);
        }
    }

    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec || !std::filesystem::is_directory(outDir)) {
        std::fprintf(stderr, "SYNTH: cannot use output folder %s: %s\n", outDir.string().c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return 1;
    }

    for (const ClipRecipe* recipe : chosen) {
        const std::vector<int16_t> pcm = master(recipe->make());
        const std::filesystem::path path = outDir / (std::string(recipe->name) + ".wav");
        std::string error;
        if (!writeFileAtomically(path, encodeWav16(pcm, kSampleRate, 1), error)) {
            std::fprintf(stderr, "SYNTH: %s\n", error.c_str());
            return 1;
        }
        int peak = 0;
        for (int16_t s : pcm) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        std::printf("SYNTH: wrote %s (%.3f s, %d Hz mono 16-bit, peak %.2f dBFS)\n",
                    path.string().c_str(), static_cast<double>(pcm.size()) / kSr, kSampleRate,
                    20.0 * std::log10(static_cast<double>(peak) / 32768.0));
    }
    return 0;
}

}  // namespace
}  // namespace synth

int main(int argc, char** argv) {
    return synth::run(argc, argv);
}
