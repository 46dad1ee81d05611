// Engines, tyres, nitro and the aircraft.
//
// The engine loops are built the way an engine makes its sound: one pressure pulse per firing
// cylinder, each ringing the exhaust's resonances, with the small differences between cylinders
// and strokes that give an engine its character. A loop holds a whole number of engine cycles,
// so its pulse train runs straight across the seam; the game changes the rev by playing it
// faster or slower (AudioSource.pitch), which moves the whole sound as a real engine does.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

using Shape = BlepOscillator::Shape;

struct EngineSpec {
    uint64_t seed;
    /// One engine cycle (every cylinder fires once), in frames; and how many cycles the loop has.
    int cycleFrames;
    int cycles;
    /// Where each firing falls within the cycle (0..1), and how strong that cylinder is.
    std::vector<double> firings;
    std::vector<double> strengths;
    /// How much each pulse varies at random: combustion is never quite the same twice.
    double roughness;
    /// How long one pulse rings, and the exhaust resonances it rings.
    double pulseDecay;
    std::vector<Resonance> exhaust;
    /// The low "pop" of each pulse, as a fraction of the firing rate's frequency.
    double popLevel;
    /// Intake and mechanical hiss, pulsing with the cycle.
    double hissLevel;
    double hissHz;
    /// The muffler: the whole loop goes through this low-pass at the end.
    double mufflerHz;
    double drive;
};

std::vector<double> evenFirings(int cylinders) {
    std::vector<double> at;
    for (int i = 0; i < cylinders; ++i) {
        at.push_back(static_cast<double>(i) / cylinders);
    }
    return at;
}

double firingHz(const EngineSpec& e) {
    return kSr / e.cycleFrames * static_cast<double>(e.firings.size());
}

Track makeEngineLoop(const EngineSpec& e) {
    const int64_t frames = static_cast<int64_t>(e.cycleFrames) * e.cycles;
    Track track(frames, true);
    Rng rng(e.seed);
    const double pulseLength = 6.0 * e.pulseDecay;
    const double popHz = firingHz(e);
    uint64_t event = 0;
    for (int c = 0; c < e.cycles; ++c) {
        for (size_t p = 0; p < e.firings.size(); ++p) {
            const int64_t at = static_cast<int64_t>(c) * e.cycleFrames +
                               std::llround(e.firings[p] * e.cycleFrames);
            const double strength = e.strengths[p] * (1.0 + e.roughness * rng.bipolar());
            // Each pulse's resonances start from rest; they ring out long before the next
            // pulse of the same cylinder, so nothing is lost by not sharing their state.
            Rng noise(seedFor(e.seed, event++));
            std::vector<Svf> filters(e.exhaust.size());
            SineOscillator pop;
            const double popDecay = 0.6 / popHz;
            render(track, at, pulseLength, [&](double t) {
                double kick = std::exp(-t / 0.0006) + 0.5 * noise.bipolar() * std::exp(-t / 0.003);
                double x = 0.0;
                for (size_t k = 0; k < e.exhaust.size(); ++k) {
                    const Resonance& r = e.exhaust[k];
                    x += r.level * filters[k].bandPass(kick, r.hz, r.q, kSr);
                }
                x += e.popLevel * pop.next(popHz, kSr) * std::exp(-t / popDecay);
                return strength * smoothRamp(t / 0.0003) * tailFade(t, pulseLength) * x;
            });
        }
    }
    // The hiss is a bed that swells on each firing; the pulse rate is whole cycles per loop, so
    // it lines up with the pulses across the seam.
    {
        Rng noise(seedFor(e.seed, 1u << 20));
        Svf band;
        renderBed(track, 0.25, [&](double t) {
            double phase = t * popHz;
            phase -= std::floor(phase);
            double swell = 0.35 + 0.65 * std::exp(-phase / 0.25);
            return e.hissLevel * swell * band.bandPass(noise.bipolar(), e.hissHz, 0.7, kSr);
        });
    }
    Svf muffler;
    processTrack(track, [&](double x) { return muffler.lowPass(x, e.mufflerHz, 0.7, kSr); });
    saturate(track.samples(), e.drive);
    return track;
}

Track makeBikeEngine() {
    // An inline four at about 3300 rpm (110 Hz firing), the middle of its range: played at pitch
    // 0.5 it idles fast, at 2 it screams at 6600, and the loop stays clean either way.
    return makeEngineLoop(
        {.seed = 0xB1CE0001,
         .cycleFrames = 1600,
         .cycles = 55,
         .firings = evenFirings(4),
         .strengths = {1.0, 0.86, 0.95, 0.8},
         .roughness = 0.08,
         .pulseDecay = 0.004,
         .exhaust = {{210.0, 2.5, 1.0}, {560.0, 3.5, 0.8}, {1400.0, 3.0, 0.5}, {3100.0, 2.0, 0.25}},
         .popLevel = 0.25,
         .hissLevel = 0.06,
         .hissHz = 2600.0,
         .mufflerHz = 5000.0,
         .drive = 2.2});
}

Track makeBikeIdle() {
    // The same engine at 1200 rpm, standing: slower, lumpier, with more of the exhaust's boom.
    return makeEngineLoop(
        {.seed = 0xB1CE0002,
         .cycleFrames = 4410,
         .cycles = 20,
         .firings = evenFirings(4),
         .strengths = {1.0, 0.78, 0.92, 0.7},
         .roughness = 0.16,
         .pulseDecay = 0.007,
         .exhaust = {{95.0, 2.0, 1.0}, {300.0, 3.0, 0.7}, {900.0, 3.0, 0.35}, {2400.0, 2.0, 0.12}},
         .popLevel = 0.45,
         .hissLevel = 0.04,
         .hissHz = 2000.0,
         .mufflerHz = 3200.0,
         .drive = 1.8});
}

Track makeCarEngine() {
    // A big V8 at 1500 rpm: eight pulses a cycle, the two banks alternating unevenly, which is
    // the burble that marks the gangsters' cars. Darker and softer than the bike, to sit behind it.
    return makeEngineLoop({.seed = 0xCA2E0003,
                           .cycleFrames = 3528,
                           .cycles = 25,
                           .firings = evenFirings(8),
                           .strengths = {1.0, 0.7, 1.0, 0.95, 0.72, 1.0, 0.7, 0.75},
                           .roughness = 0.1,
                           .pulseDecay = 0.006,
                           .exhaust = {{120.0, 2.0, 1.0}, {380.0, 2.5, 0.6}, {1050.0, 2.5, 0.25}},
                           .popLevel = 0.35,
                           .hissLevel = 0.02,
                           .hissHz = 1600.0,
                           .mufflerHz = 1800.0,
                           .drive = 1.6});
}

Track makePlaneEngine() {
    // A nine-cylinder radial at 2400 rpm (180 Hz firing) with a three-blade propeller beating
    // at 120 Hz over it, and the wind of the flight.
    constexpr int kCycleFrames = 2205;
    Track track = makeEngineLoop(
        {.seed = 0x91A4E004,
         .cycleFrames = kCycleFrames,
         .cycles = 40,
         .firings = evenFirings(9),
         .strengths = {1.0, 0.9, 0.95, 0.85, 1.0, 0.9, 0.88, 0.95, 0.92},
         .roughness = 0.06,
         .pulseDecay = 0.003,
         .exhaust = {{180.0, 2.0, 0.8}, {520.0, 3.0, 0.7}, {1250.0, 3.0, 0.4}, {2800.0, 2.0, 0.15}},
         .popLevel = 0.2,
         .hissLevel = 0.03,
         .hissHz = 3000.0,
         .mufflerHz = 4500.0,
         .drive = 1.6});
    Track extra(track.frames(), true);
    {
        // The propeller: six blade passes per engine cycle, a soft thrum rather than a click.
        SineOscillator blade;
        SineOscillator second(0.25);
        const double bladeHz = 6.0 * kSr / kCycleFrames;
        render(extra, 0, static_cast<double>(track.frames()) / kSr, [&](double) {
            return 0.5 * blade.next(bladeHz, kSr) + 0.2 * second.next(2.0 * bladeHz, kSr);
        });
    }
    {
        Rng noise(0x91A4E005);
        Svf wind;
        const double seconds = static_cast<double>(track.frames()) / kSr;
        renderBed(extra, 0.3, [&](double t) {
            double gust = 1.0 + 0.2 * std::sin(2.0 * kPi * 2.0 * t / seconds);
            return 0.5 * gust * wind.lowPass(noise.bipolar(), 1100.0, 0.6, kSr);
        });
    }
    scaleToPeak(extra.samples(), 0.45);
    track.mix(extra, 1.0);
    return track;
}

Track makeNitro() {
    constexpr uint64_t kSeed = 0x417207A6;
    constexpr double kLength = 1.7;
    Track track(0, false);
    // Ignition: a thump and a hiss, then the jet: noise through a band that climbs, combed by a
    // short moving delay so it roars like a burner instead of a tap.
    {
        Rng noise(seedFor(kSeed, 1));
        Svf band;
        Svf low;
        SineOscillator rumble;
        std::vector<double> comb(2048, 0.0);
        size_t at = 0;
        render(track, 0, kLength, [&](double t) {
            double env = smoothRamp(t / 0.06) * (1.0 - smoothRamp((t - 1.0) / 0.7));
            double n = noise.bipolar();
            double centre = 500.0 + 2600.0 * smoothRamp(t / 0.9);
            double jet = band.bandPass(n, centre, 0.9, kSr);
            // The comb's delay sweeps from 4 ms to 1 ms: the flanging "whoosh" of the burn.
            double delay = kSr * (0.004 - 0.003 * smoothRamp(t / 1.2));
            size_t back = (at + comb.size() - static_cast<size_t>(delay)) % comb.size();
            double combed = jet + 0.7 * comb[back];
            comb[at] = jet;
            at = (at + 1) % comb.size();
            double body = low.lowPass(n, 220.0, 0.8, kSr) * 3.0 +
                          0.4 * rumble.next(48.0 + 20.0 * smoothRamp(t / 0.8), kSr);
            return env * (combed + body);
        });
    }
    playThud(track, 0, 0.9, 85.0, 0.07, seedFor(kSeed, 2));
    playGrain(track, 0, 1.2, 5000.0, 0.02, seedFor(kSeed, 3));
    saturate(track.samples(), 1.4);
    return track;
}

Track makeTireSkid() {
    constexpr uint64_t kSeed = 0x5C1D07A7;
    constexpr double kLength = 1.15;
    Track track(0, false);
    // Rubber squeal: a few narrow bands of noise whose pitch wanders, chattering as the tyre
    // grips and lets go, over the rasp of the road.
    Rng noise(kSeed);
    Rng wander(seedFor(kSeed, 1));
    const double centres[] = {1080.0, 1650.0, 2350.0};
    const double levels[] = {1.0, 0.65, 0.35};
    Svf bands[3];
    OnePole drift[3];
    double target[3] = {0.0, 0.0, 0.0};
    Svf rasp;
    SineOscillator chatter(0.1);
    render(track, 0, kLength, [&](double t) {
        double env = smoothRamp(t / 0.03) * (1.0 - smoothRamp((t - 0.75) / 0.4));
        double n = noise.bipolar();
        double squeal = 0.0;
        for (int k = 0; k < 3; ++k) {
            if (wander.unit() < 0.002) {
                target[k] = 0.06 * wander.bipolar();
            }
            double bend = drift[k].lowPass(target[k], 6.0, kSr);
            // Falls a little as the bike slows under the brake.
            double hz = centres[k] * (1.0 + bend) * (1.0 - 0.08 * t);
            squeal += levels[k] * bands[k].bandPass(n, hz, 28.0, kSr);
        }
        double grip = 0.75 + 0.25 * chatter.next(38.0, kSr);
        double road = rasp.bandPass(n, 3500.0, 0.6, kSr);
        return env * (grip * squeal + 0.08 * road);
    });
    saturate(track.samples(), 1.3);
    return track;
}

Track makePlaneGun() {
    constexpr uint64_t kSeed = 0x91A4E008;
    Track track(0, false);
    // A short burst from the wing guns: four rounds, each with the bolt's clack.
    for (int i = 0; i < 4; ++i) {
        int64_t at = secondsToFrames(0.072 * i);
        double velocity = i == 0 ? 1.0 : 0.85;
        playGunshot(track, at, velocity, 0.8, seedFor(kSeed, i));
        playMetalRing(track, at + secondsToFrames(0.012), 0.12, 1900.0, 0.02,
                      seedFor(kSeed, 10 + i));
    }
    saturate(track.samples(), 2.0);
    addReverb(track, 0.35, 0.5, 0.12, 0.3);
    return track;
}

}  // namespace

void addVehicleRecipes(std::vector<ClipRecipe>& out) {
    // Engines under everything else; the bike is the player's and sits above the traffic.
    out.push_back({"bikeEngine", kSampleRate, -9.0, makeBikeEngine});
    out.push_back({"bikeIdle", kSampleRate, -10.0, makeBikeIdle});
    out.push_back({"carEngine", kSampleRate, -14.0, makeCarEngine});
    out.push_back({"nitro", kSampleRate, -4.0, makeNitro});
    out.push_back({"tireSkid", kSampleRate, -8.0, makeTireSkid});
    out.push_back({"planeEngine", kSampleRate, -8.0, makePlaneEngine});
    out.push_back({"planeGun", kSampleRate, -5.0, makePlaneGun});
}

}  // namespace synth
