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

}  // namespace

void addInterfaceRecipes(std::vector<ClipRecipe>& out) {
    out.push_back({"levelComplete", kSampleRate, -3.0, makeLevelComplete});
    out.push_back({"levelFailed", kSampleRate, -3.0, makeLevelFailed});
    out.push_back({"button", kSampleRate, -3.0, makeButton});
}

}  // namespace synth
