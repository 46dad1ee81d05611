// Menu and play-screen sounds: the end-of-level jingles, buttons, coins, locks, the story's
// typing tick and the clock of the last seconds.
#include <cmath>
#include <iterator>
#include <vector>

#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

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

Track makeCoin() {
    // The classic two-note pickup, B5 then E6, as bells: bright, short, and never tiring.
    Track track(0, false);
    playBell(track, 0, 83, 0.5, 0.08);
    playBell(track, secondsToFrames(0.075), 88, 0.7, 0.22);
    playBell(track, secondsToFrames(0.075), 100, 0.12, 0.1);
    return track;
}

Track makePurchase() {
    constexpr uint64_t kSeed = 0x9C4A5E01;
    Track track(0, false);
    // "Ka-ching": the drawer's clack, then a bright major arpeggio landing on a bell chord, with a
    // few coins tinkling in it.
    playGrain(track, 0, 0.9, 2800.0, 0.004, seedFor(kSeed, 1));
    playMetalRing(track, 0, 0.25, 1450.0, 0.05, seedFor(kSeed, 2));
    playThud(track, 0, 0.3, 160.0, 0.03, seedFor(kSeed, 3));
    const double arpeggio[] = {84, 88, 91, 96};
    for (int i = 0; i < 4; ++i) {
        int64_t at = secondsToFrames(0.09 + 0.05 * i);
        playBell(track, at, arpeggio[i], i == 3 ? 0.6 : 0.4, i == 3 ? 0.28 : 0.16);
        playPluck(track, at, arpeggio[i] - 12, 0.25, seedFor(kSeed, 10 + i));
    }
    Rng rng(kSeed);
    for (int i = 0; i < 6; ++i) {
        double at = 0.25 + 0.3 * rng.unit();
        playBell(track, secondsToFrames(at), 98 + 6.0 * rng.unit(), 0.08 + 0.06 * rng.unit(), 0.05);
    }
    addReverb(track, 0.5, 0.4, 0.15, 0.4);
    return track;
}

Track makeLocked() {
    constexpr uint64_t kSeed = 0x10C7ED01;
    Track track(0, false);
    // A dull "uh-uh": two short low notes falling a fourth, with a knock. Clear but not harsh:
    // players tap locked things often.
    playThud(track, 0, 0.5, 180.0, 0.02, seedFor(kSeed, 1));
    const double notes[][2] = {{0.0, 57}, {0.1, 52}};
    for (int i = 0; i < 2; ++i) {
        Rng rng(seedFor(kSeed, 2 + i));
        BlepOscillator pulse(BlepOscillator::Shape::Pulse, rng.unit(), 0.3);
        Svf filter;
        const double hz = midiToHz(notes[i][1]);
        constexpr double kLength = 0.11;
        render(track, secondsToFrames(notes[i][0]), kLength, [&](double t) {
            double x = filter.lowPass(pulse.next(hz, kSr), 900.0, 0.9, kSr);
            return 0.6 * smoothRamp(t / 0.004) * std::exp(-t / 0.05) * tailFade(t, kLength) * x;
        });
    }
    return track;
}

Track makeTypeTick() {
    // One keystroke of the story's typewriter: a tiny, soft click. It plays ten times a second
    // under the story text, so it is kept short and dull on purpose.
    Track track(0, false);
    playGrain(track, 0, 1.0, 3200.0, 0.0018, 0x7E7E7101);
    SineOscillator blip;
    constexpr double kLength = 0.018;
    render(track, 0, kLength, [&](double t) {
        return 0.25 * smoothRamp(t / 0.0005) * std::exp(-t / 0.003) * tailFade(t, kLength) *
               blip.next(1700.0, kSr);
    });
    return track;
}

Track makeWhoosh() {
    // A panel sliding in: a band of noise sweeping up under a smooth swell.
    Track track(0, false);
    Rng noise(0x3009501);
    Svf band;
    constexpr double kLength = 0.34;
    render(track, 0, kLength, [&](double t) {
        double x = t / kLength;
        double swell = std::sin(kPi * x) * std::sin(kPi * x) * (1.0 - 0.4 * x);
        double centre = 500.0 + 3500.0 * x * x;
        return swell * band.bandPass(noise.bipolar(), centre, 1.4, kSr);
    });
    return track;
}

Track makeCountdown() {
    // One tick of the last ten seconds: a clean, short C6 beep, like a stopwatch.
    Track track(0, false);
    SineOscillator tone;
    SineOscillator overtone;
    constexpr double kLength = 0.16;
    const double hz = midiToHz(84);
    render(track, 0, kLength, [&](double t) {
        double x = tone.next(hz, kSr) + 0.15 * overtone.next(3.0 * hz, kSr);
        return smoothRamp(t / 0.003) * std::exp(-t / 0.06) * tailFade(t, kLength) * x;
    });
    return track;
}

Track makeTimeWarning() {
    constexpr uint64_t kSeed = 0x71AE0A01;
    Track track(0, false);
    // Time is running out: a two-tone alarm, high-low twice, brighter than the countdown.
    const double notes[] = {81, 76, 81, 76};
    for (int i = 0; i < 4; ++i) {
        Rng rng(seedFor(kSeed, i));
        BlepOscillator square(BlepOscillator::Shape::Pulse, rng.unit(), 0.5);
        Svf filter;
        const double hz = midiToHz(notes[i]);
        constexpr double kLength = 0.13;
        render(track, secondsToFrames(0.14 * i), kLength, [&](double t) {
            double x = filter.lowPass(square.next(hz, kSr), 3200.0, 0.8, kSr);
            return 0.55 * smoothRamp(t / 0.004) * tailFade(t, kLength) * x;
        });
    }
    return track;
}

Track makeUnlock() {
    constexpr uint64_t kSeed = 0x04C0C401;
    Track track(0, false);
    // The lock opening, click-clack, then a rising sparkle that lands on a bright chord.
    playGrain(track, 0, 0.8, 2400.0, 0.003, seedFor(kSeed, 1));
    playMetalRing(track, 0, 0.2, 1700.0, 0.03, seedFor(kSeed, 2));
    playGrain(track, secondsToFrames(0.07), 0.9, 1800.0, 0.004, seedFor(kSeed, 3));
    playThud(track, secondsToFrames(0.07), 0.35, 140.0, 0.03, seedFor(kSeed, 4));
    const double rise[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        int64_t at = secondsToFrames(0.15 + 0.06 * i);
        playBell(track, at, rise[i] + 12, 0.35, 0.2);
        playPluck(track, at, rise[i], 0.35, seedFor(kSeed, 10 + i));
    }
    const int64_t land = secondsToFrames(0.45);
    const double chord[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        playBrass(track, land, 0.35, chord[i], 0.3, 0.5, 0.0, seedFor(kSeed, 20 + i));
    }
    playBell(track, land, 96, 0.4, 0.3);
    addReverb(track, 0.6, 0.4, 0.2, 0.6);
    return track;
}

}  // namespace

void addInterfaceRecipes(std::vector<ClipRecipe>& out) {
    out.push_back({"levelComplete", kSampleRate, -3.0, makeLevelComplete});
    out.push_back({"levelFailed", kSampleRate, -3.0, makeLevelFailed});
    out.push_back({"button", kSampleRate, -3.0, makeButton});
    out.push_back({"coin", kSampleRate, -6.0, makeCoin});
    out.push_back({"purchase", kSampleRate, -4.0, makePurchase});
    out.push_back({"locked", kSampleRate, -8.0, makeLocked});
    out.push_back({"typeTick", kSampleRate, -18.0, makeTypeTick});
    out.push_back({"whoosh", kSampleRate, -10.0, makeWhoosh});
    out.push_back({"countdown", kSampleRate, -8.0, makeCountdown});
    out.push_back({"timeWarning", kSampleRate, -10.0, makeTimeWarning});
    out.push_back({"unlock", kSampleRate, -4.0, makeUnlock});
}

}  // namespace synth
