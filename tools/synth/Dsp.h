// Building blocks for the offline synthesiser: oscillators, envelopes, filters and noise.
// Everything works in double precision and is stateful per voice, so a voice can be
// rendered on its own and summed into a track in any order without changing the result.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr double kPi = 3.14159265358979323846;

/// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz); fractions bend the pitch.
inline double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

/// Raised-cosine ramp from 0 (x <= 0) to 1 (x >= 1); its slope is zero at both ends, so a
/// fade made with it never leaves a corner that would be heard as a click.
inline double smoothRamp(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * x);
}

/// Noise source with its own float mapping: the standard distributions differ between
/// library implementations, and the clips must come out byte-identical on every run.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed) {}

    uint64_t nextU64() {
        // splitmix64: tiny, fast, and good enough that hats and snares do not sound periodic.
        state_ += 0x9E3779B97F4A7C15ull;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /// Uniform in [-1, 1).
    double bipolar() { return static_cast<double>(nextU64() >> 11) * 0x1.0p-52 - 1.0; }

    /// Uniform in [0, 1).
    double unit() { return static_cast<double>(nextU64() >> 11) * 0x1.0p-53; }

private:
    uint64_t state_;
};

/// Attack / decay / sustain / release, in seconds. The release always reaches exactly zero
/// after `release` seconds, so a voice can be cut there without a step.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;  // time constant of the fall from the peak towards the sustain level
    double sustain = 0.7;
    double release = 0.1;

    /// Total length of a note held for `gate` seconds, release included.
    double length(double gate) const { return gate + release; }

    /// Level `t` seconds after note-on, for a note held `gate` seconds.
    double level(double t, double gate) const {
        if (t <= 0.0) {
            return 0.0;
        }
        if (t < gate) {
            return held(t);
        }
        double r = release > 0.0 ? (t - gate) / release : 1.0;
        if (r >= 1.0) {
            return 0.0;
        }
        // Exponential-looking fall, shifted so that it lands on zero instead of approaching it.
        constexpr double kCurve = 4.0;
        double shape = (std::exp(-kCurve * r) - std::exp(-kCurve)) / (1.0 - std::exp(-kCurve));
        return held(gate) * shape;
    }

private:
    double held(double t) const {
        if (t < attack) {
            return t / attack;
        }
        if (decay <= 0.0) {
            return sustain;
        }
        return sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
    }
};

/// Band-limited sawtooth and pulse by PolyBLEP: the naive shapes alias badly on high notes,
/// which is the harsh "buzz" we want to avoid; the correction smooths each jump over one sample.
class BlepOscillator {
public:
    enum class Shape { Saw, Pulse };

    BlepOscillator(Shape shape, double phase, double pulseWidth = 0.5)
        : shape_(shape), phase_(phase - std::floor(phase)), width_(pulseWidth) {}

    /// Next sample at `freq` Hz; the frequency may change every sample (vibrato, sweeps).
    double next(double freq, double sampleRate) {
        double dt = std::clamp(freq / sampleRate, 0.0, 0.5);
        double t = phase_;
        double v = 0.0;
        if (shape_ == Shape::Saw) {
            v = 2.0 * t - 1.0 - blep(t, dt);
        } else {
            v = t < width_ ? 1.0 : -1.0;
            v += blep(t, dt);
            double falling = t - width_;
            falling -= std::floor(falling);
            v -= blep(falling, dt);
            // A pulse that is not square carries DC; take it out so notes do not thump.
            v -= 2.0 * width_ - 1.0;
        }
        phase_ += dt;
        if (phase_ >= 1.0) {
            phase_ -= 1.0;
        }
        return v;
    }

private:
    static double blep(double t, double dt) {
        if (dt <= 0.0) {
            return 0.0;
        }
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    Shape shape_;
    double phase_;
    double width_;
};

/// Sine oscillator with a running phase, so that pitch sweeps stay continuous.
class SineOscillator {
public:
    explicit SineOscillator(double phase = 0.0) : phase_(phase) {}

    double next(double freq, double sampleRate) {
        double v = std::sin(2.0 * kPi * phase_);
        phase_ += freq / sampleRate;
        phase_ -= std::floor(phase_);
        return v;
    }

private:
    double phase_;
};

/// State-variable filter in the trapezoidal (zero-delay feedback) form: stays stable and in
/// tune when the cutoff moves every sample, which the filter envelopes rely on.
class Svf {
public:
    struct Output {
        double low;
        double band;
        double high;
    };

    Output process(double x, double cutoffHz, double q, double sampleRate) {
        double fc = std::clamp(cutoffHz, 10.0, 0.45 * sampleRate);
        double g = std::tan(kPi * fc / sampleRate);
        double k = 1.0 / std::max(q, 0.05);
        double a1 = 1.0 / (1.0 + g * (g + k));
        double a2 = g * a1;
        double a3 = g * a2;
        double v3 = x - ic2eq_;
        double v1 = a1 * ic1eq_ + a2 * v3;
        double v2 = ic2eq_ + a2 * ic1eq_ + a3 * v3;
        ic1eq_ = 2.0 * v1 - ic1eq_;
        ic2eq_ = 2.0 * v2 - ic2eq_;
        return {v2, v1, x - k * v1 - v2};
    }

    double lowPass(double x, double cutoffHz, double q, double sampleRate) {
        return process(x, cutoffHz, q, sampleRate).low;
    }

    double highPass(double x, double cutoffHz, double q, double sampleRate) {
        return process(x, cutoffHz, q, sampleRate).high;
    }

    double bandPass(double x, double cutoffHz, double q, double sampleRate) {
        return process(x, cutoffHz, q, sampleRate).band;
    }

private:
    double ic1eq_ = 0.0;
    double ic2eq_ = 0.0;
};

/// One resonant band of a filter bank: an exhaust's pipe modes, a vowel's formants.
struct Resonance {
    double hz;
    double q;
    double level;
};

/// One-pole low-pass; cheap softening for feedback paths.
class OnePole {
public:
    double lowPass(double x, double cutoffHz, double sampleRate) {
        double a = 1.0 - std::exp(-2.0 * kPi * cutoffHz / sampleRate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    double y_ = 0.0;
};

/// A small plate-like reverb: parallel damped combs into series all-passes, the classic recipe.
/// Delay lengths are fixed in samples (at 44.1 kHz), so the same input always gives the same
/// tail. `size` (0..1) sets how long the tail rings, `damping` (0..1) how fast its top dies.
class Reverb {
public:
    Reverb(double size, double damping)
        : feedback_(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)),
          damping_(std::clamp(damping, 0.0, 0.95)) {
        constexpr std::size_t kCombs[] = {1116, 1188, 1277, 1356, 1422, 1491};
        constexpr std::size_t kAllPasses[] = {556, 441, 341};
        for (std::size_t i = 0; i < std::size(kCombs); ++i) {
            combs_[i].line.assign(kCombs[i], 0.0);
        }
        for (std::size_t i = 0; i < std::size(kAllPasses); ++i) {
            allPasses_[i].line.assign(kAllPasses[i], 0.0);
        }
    }

    /// The wet signal for input `x`.
    double process(double x) {
        double sum = 0.0;
        for (Line& c : combs_) {
            double out = c.line[c.at];
            c.store = out * (1.0 - damping_) + c.store * damping_;
            c.line[c.at] = x + c.store * feedback_;
            c.at = (c.at + 1) % c.line.size();
            sum += out;
        }
        double y = sum / 6.0;
        for (Line& a : allPasses_) {
            double delayed = a.line[a.at];
            a.line[a.at] = y + 0.5 * delayed;
            a.at = (a.at + 1) % a.line.size();
            y = delayed - 0.5 * y;
        }
        return y;
    }

private:
    struct Line {
        std::vector<double> line;
        std::size_t at = 0;
        double store = 0.0;
    };

    double feedback_;
    double damping_;
    Line combs_[6];
    Line allPasses_[3];
};

}  // namespace synth
