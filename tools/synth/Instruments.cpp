// The instruments of the music and jingles. Each plays one note into a track; `velocity`
// scales it (about 0..1).
#include "Instruments.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace synth {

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
// More instruments for the city themes.

void playClap(Track& track, int64_t start, double velocity, uint64_t seed) {
    // Several hands a few milliseconds apart, then the room: the smear is what makes it a clap.
    constexpr double kLength = 0.3;
    Rng noise(seed);
    Svf band;
    render(track, start, kLength, [&](double t) {
        double hits = 0.0;
        for (int k = 0; k < 4; ++k) {
            double local = t - 0.009 * k;
            if (local >= 0.0) {
                hits += std::exp(-local / 0.004);
            }
        }
        double tail = std::exp(-t / 0.07) * smoothRamp((t - 0.03) / 0.01);
        double x = band.bandPass(noise.bipolar(), 1300.0, 0.9, kSr);
        return velocity * smoothRamp(t / 0.0005) * tailFade(t, kLength) * (hits + 0.6 * tail) * x;
    });
}

void playTom(Track& track, int64_t start, double hz, double velocity, double decay, uint64_t seed) {
    // A drum skin: a sine that sags in pitch as it rings, and a slap of noise on the hit. Low and
    // long, the same recipe is a taiko.
    const double length = 5.0 * decay;
    Rng noise(seed);
    SineOscillator skin;
    Svf slapFilter;
    render(track, start, length, [&](double t) {
        double f = hz * (1.0 + 0.6 * std::exp(-t / 0.02));
        double body = skin.next(f, kSr) * std::exp(-t / decay);
        double slap =
            slapFilter.bandPass(noise.bipolar(), 3.0 * hz + 400.0, 0.8, kSr) * std::exp(-t / 0.015);
        return velocity * smoothRamp(t / 0.001) * tailFade(t, length) * (body + 0.5 * slap);
    });
}

void playEPiano(Track& track, int64_t start, double gate, double pitch, double velocity,
                uint64_t seed) {
    // Two-operator FM with a falling index: the soft bell of an electric piano, warmer when
    // played softly, as the real one is.
    const Adsr env{0.002, 0.6, 0.35, 0.25};
    const double hz = midiToHz(pitch);
    Rng rng(seed);
    double carrier = rng.unit();
    double modulator = rng.unit();
    double tine = rng.unit();
    render(track, start, env.length(gate), [&](double t) {
        double index = (0.4 + 1.8 * velocity) * std::exp(-t / 0.35) + 0.2;
        double m = std::sin(2.0 * kPi * modulator);
        double x = std::sin(2.0 * kPi * carrier + index * m);
        double ting = 0.15 * velocity * std::sin(2.0 * kPi * tine) * std::exp(-t / 0.03);
        carrier += hz / kSr;
        modulator += hz / kSr;
        tine += 14.0 * hz / kSr;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
        tine -= std::floor(tine);
        return velocity * env.level(t, gate) * (x + ting);
    });
}

void playReese(Track& track, int64_t start, double gate, double pitch, double velocity,
               double cutoff, uint64_t seed) {
    // Two saws detuned against each other over a sub, driven: the slow-beating growl of a dark
    // bass line.
    const Adsr env{0.01, 0.4, 0.85, 0.12};
    const double hz = midiToHz(pitch);
    Rng rng(seed);
    BlepOscillator a(BlepOscillator::Shape::Saw, rng.unit());
    BlepOscillator b(BlepOscillator::Shape::Saw, rng.unit());
    SineOscillator sub(rng.unit());
    Svf filter;
    render(track, start, env.length(gate), [&](double t) {
        double x = 0.5 * a.next(hz * 1.006, kSr) + 0.5 * b.next(hz * 0.994, kSr);
        x = filter.lowPass(x, cutoff * (1.0 + 0.5 * std::exp(-t / 0.15)), 1.2, kSr);
        x = std::tanh(1.8 * x) + 0.7 * sub.next(hz, kSr);
        return velocity * env.level(t, gate) * x;
    });
}

void playAcid(Track& track, int64_t start, double gate, double pitch, double velocity,
              double accent, uint64_t seed) {
    // A resonant saw whose filter snaps open on each note; `accent` (0..1) opens it further.
    const Adsr env{0.002, 0.1, 0.6, 0.03};
    const double hz = midiToHz(pitch);
    Rng rng(seed);
    BlepOscillator saw(BlepOscillator::Shape::Saw, rng.unit());
    Svf filter;
    render(track, start, env.length(gate), [&](double t) {
        double cutoff = 200.0 + (900.0 + 2600.0 * accent) * std::exp(-t / (0.05 + 0.05 * accent));
        double x = filter.lowPass(saw.next(hz, kSr), cutoff, 4.5, kSr);
        return velocity * env.level(t, gate) * std::tanh(1.5 * x);
    });
}

void playStrings(Track& track, int64_t start, double gate, double pitch, double velocity,
                 double attack, uint64_t seed) {
    // A section: four saws a few cents apart, bowed in (`attack` seconds) and softened; with a
    // short gate and attack it plays the staccato ostinatos.
    const Adsr env{attack, 0.3, 0.85, std::max(0.04, 2.0 * attack)};
    Rng rng(seed);
    BlepOscillator saws[4] = {{BlepOscillator::Shape::Saw, rng.unit()},
                              {BlepOscillator::Shape::Saw, rng.unit()},
                              {BlepOscillator::Shape::Saw, rng.unit()},
                              {BlepOscillator::Shape::Saw, rng.unit()}};
    const double detune[4] = {-0.07, -0.025, 0.03, 0.075};
    SineOscillator vibrato(rng.unit());
    Svf filter;
    const double hz = midiToHz(pitch);
    render(track, start, env.length(gate), [&](double t) {
        double bend = 0.08 * smoothRamp((t - 0.2) / 0.3) * vibrato.next(5.2, kSr);
        double x = 0.0;
        for (int i = 0; i < 4; ++i) {
            x += saws[i].next(hz * std::pow(2.0, (detune[i] + bend) / 12.0), kSr);
        }
        double cutoff = 2.5 * hz + 2600.0 * velocity;
        return velocity * env.level(t, gate) * filter.lowPass(0.25 * x, cutoff, 0.7, kSr);
    });
}

void playChoir(Track& track, int64_t start, double gate, double pitch, double velocity,
               uint64_t seed) {
    // An "aah": a buzzing source through the three formants of that vowel, with a slow swell and
    // a singer's vibrato. Several of them make the finale's choir.
    const Adsr env{0.25, 0.8, 0.9, 0.5};
    constexpr Resonance kFormants[] = {{750.0, 6.0, 1.0}, {1200.0, 7.0, 0.6}, {2600.0, 9.0, 0.3}};
    Rng rng(seed);
    BlepOscillator source(BlepOscillator::Shape::Saw, rng.unit());
    SineOscillator vibrato(rng.unit());
    Svf formants[3];
    const double hz = midiToHz(pitch);
    render(track, start, env.length(gate), [&](double t) {
        double f = hz * std::pow(2.0, 0.15 * smoothRamp(t / 0.5) * vibrato.next(5.0, kSr) / 12.0);
        double s = source.next(f, kSr);
        double x = 0.0;
        for (int i = 0; i < 3; ++i) {
            x += kFormants[i].level * formants[i].bandPass(s, kFormants[i].hz, kFormants[i].q, kSr);
        }
        return velocity * env.level(t, gate) * x;
    });
}

void playRiser(Track& track, int64_t start, double seconds, double velocity, uint64_t seed) {
    // Noise sweeping up into the next section; it ends exactly where that section begins.
    Rng noise(seed);
    Svf filter;
    render(track, start, seconds, [&](double t) {
        double x = t / seconds;
        double cutoff = 300.0 + 9000.0 * x * x;
        double level = x * x * (1.0 - smoothRamp((x - 0.97) / 0.03));
        return velocity * level * filter.bandPass(noise.bipolar(), cutoff, 1.5, kSr);
    });
}

void playSub(Track& track, int64_t start, double gate, double pitch, double velocity) {
    // A round sine bass with a touch of drive, so it is still heard on small speakers.
    const Adsr env{0.004, 0.3, 0.8, 0.08};
    const double hz = midiToHz(pitch);
    SineOscillator sine;
    render(track, start, env.length(gate), [&](double t) {
        double f = hz * (1.0 + 0.3 * std::exp(-t / 0.01));
        return velocity * env.level(t, gate) * std::tanh(1.6 * sine.next(f, kSr));
    });
}

// ---------------------------------------------------------------------------------------------
// Sound-effect voices.

/// A gunshot: crack, muzzle blast, low thump and the slap off nearby walls. `weight` (about 0.5
/// to 1.5) darkens and lengthens it, for heavier guns.
void playGunshot(Track& track, int64_t start, double velocity, double weight, uint64_t seed) {
    const double length = 0.28 + 0.08 * weight;
    Rng noise(seed);
    Svf crackFilter;
    Svf blastFilter;
    Svf slapFilter;
    SineOscillator thump(noise.unit());
    render(track, start, length, [&](double t) {
        double n = noise.bipolar();
        // The crack: the first few milliseconds, bright; it is what reads as "gun" and not "hit".
        double crack = crackFilter.highPass(n, 2200.0, 0.7, kSr) * std::exp(-t / 0.0025);
        // The blast: dark and closing fast, like the gas leaving the barrel.
        double cutoff = (500.0 + 6000.0 * std::exp(-t / 0.012)) / weight;
        double blast = blastFilter.lowPass(n, cutoff, 0.9, kSr) * std::exp(-t / (0.03 * weight));
        double boom =
            thump.next(50.0 + 110.0 * std::exp(-t / 0.01), kSr) * std::exp(-t / (0.045 * weight));
        // The slap: a narrower band that rings on a little after the shot, off the street.
        double slap = slapFilter.bandPass(n, 850.0, 1.3, kSr) * std::exp(-t / 0.08) *
                      smoothRamp((t - 0.006) / 0.012);
        return velocity * smoothRamp(t / 0.0003) * tailFade(t, length) *
               (1.1 * crack + 1.0 * blast + 0.9 * weight * boom + 0.4 * slap);
    });
}

/// A ring of a few inharmonic partials: struck metal. `hz` is the lowest one.
void playMetalRing(Track& track, int64_t start, double velocity, double hz, double decay,
                   uint64_t seed) {
    constexpr double kRatios[] = {1.0, 1.59, 2.14, 2.87, 3.61};
    constexpr double kLevels[] = {1.0, 0.7, 0.5, 0.3, 0.2};
    Rng rng(seed);
    double phases[5];
    double spread[5];
    for (int k = 0; k < 5; ++k) {
        phases[k] = rng.unit();
        spread[k] = 1.0 + 0.03 * rng.bipolar();  // no two hits of the set ring quite alike
    }
    const double length = 4.0 * decay;
    render(track, start, length, [&](double t) {
        double x = 0.0;
        for (int k = 0; k < 5; ++k) {
            double f = hz * kRatios[k] * spread[k];
            if (f > 0.4 * kSr) {
                break;
            }
            x += kLevels[k] * std::exp(-t * (1.0 + 0.6 * k) / decay) *
                 std::sin(2.0 * kPi * (f * t + phases[k]));
        }
        return velocity * smoothRamp(t / 0.0004) * tailFade(t, length) * x;
    });
}

/// A tiny burst of band-passed noise: a chip of concrete, a grain of gravel, a crackle of fire.
void playGrain(Track& track, int64_t start, double velocity, double hz, double decay,
               uint64_t seed) {
    const double length = 6.0 * decay + 0.002;
    Rng noise(seed);
    Svf band;
    render(track, start, length, [&](double t) {
        double x = band.bandPass(noise.bipolar(), hz, 2.0, kSr);
        return velocity * smoothRamp(t / 0.0003) * std::exp(-t / decay) * tailFade(t, length) * x;
    });
}

/// A dull low thud: the body of a crash, a chunk of debris landing.
void playThud(Track& track, int64_t start, double velocity, double hz, double decay,
              uint64_t seed) {
    const double length = 5.0 * decay;
    Rng noise(seed);
    SineOscillator body(noise.unit());
    Svf muffle;
    render(track, start, length, [&](double t) {
        double tone = body.next(hz * (0.6 + 0.8 * std::exp(-t / 0.012)), kSr);
        double knock = muffle.lowPass(noise.bipolar(), 4.0 * hz + 300.0, 0.8, kSr);
        return velocity * smoothRamp(t / 0.0008) * std::exp(-t / decay) * tailFade(t, length) *
               (tone + 0.7 * knock);
    });
}

}  // namespace synth
