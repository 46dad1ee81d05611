// The music loops: the chase theme, the menus' theme and one for each city. Every loop is a
// whole number of bars with its tails wrapped onto its start, so it repeats without a seam.
#include <cmath>
#include <vector>

#include "Groove.h"
#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

// The chase loop: 150 BPM, 16 bars in A minor, exactly 16 * 16 sixteenth notes of 4410 frames.
constexpr int kBpm = 150;
constexpr int kStepFrames = kSampleRate * 60 / (kBpm * 4);
// Integer division would drop a remainder and every later hit would drift from the tempo. 150 BPM
// gives 2646000 / 600 = 4410 exactly; 128 BPM would leave a remainder and stop the build here.
static_assert(kSampleRate * 60 % (kBpm * 4) == 0, "a sixteenth note must be whole frames");
constexpr int kStepsPerBar = 16;
constexpr int kBars = 16;
constexpr double kStepSeconds = static_cast<double>(kStepFrames) / kSampleRate;

// Pitches are MIDI notes. `tones` must rise from low to high, because the arpeggio in makeGamePlay
// takes `tones[0]` plus two octaves as its top note.
struct Chord {
    double bassRoot;
    double tones[3];
};

// The upper tones are inverted where needed to stay within 53 to 64, so the pads move by small
// steps between chords. `tones[0]` is therefore not always the root (C is voiced G-C-E), and the
// bass needs its own field.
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

// Returns the melody of one bar, counted from 0. Shared cases are repeated phrases, and a bar
// outside 0 to 15 gets an empty list, which plays as silence.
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
            // Bars 8 and 12 differ only in the last note: the first falls to 72, the second
            // returns to 81. Both values are written as doubles because a run-time int would be a
            // narrowing conversion inside these braces, which does not compile.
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

// Plays each part into its own looping track so that echo, ducking and level can be set per part,
// then sums them. `event` numbers the seeded hits in call order, so adding, removing or moving one
// changes the seed of every hit after it, and with it the rendered sound.
Track makeGamePlay() {
    constexpr uint64_t kSeed = 0x6A3E9103;
    constexpr int64_t kFrames = static_cast<int64_t>(kStepFrames) * kStepsPerBar * kBars;
    // Turns a bar and step, both from 0, into a frame: bar 3, step 4 is (3 * 16 + 4) * 4410 =
    // 229320.
    auto stepFrame = [](int bar, int step) {
        return static_cast<int64_t>(bar * kStepsPerBar + step) * kStepFrames;
    };

    Track drums(kFrames, true);
    Track bass(kFrames, true);
    Track pad(kFrames, true);
    Track lead(kFrames, true);
    Track arp(kFrames, true);
    // Start frames of all kicks, kept for duckOnKicks after the arrangement is complete. A kick
    // played without being added here would cause no dip.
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
            // Hats stop here in a fill bar to leave the last beat to the snare run. This also
            // means bars 7 and 15 never reach the open hat on step 14, though they are odd.
            if (fillBar && step >= 12) {
                break;
            }
            const bool offbeat = step % 4 == 2;
            if (!secondHalf && step % 2 == 1) {
                continue;
            }
            const bool open = step == 14 && bar % 2 == 1;
            // With the 0.5 factor below, the offbeat eighths play at 0.275, the other even steps
            // at 0.16 and the in-between sixteenths at 0.1.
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
                // Skips the usual figure, which would otherwise sound on top of the walk-up.
                continue;
            }
            // The root is held for 1.6 steps, covering the empty second sixteenth and ending
            // before the octave enters on the third.
            playBass(bass, stepFrame(bar, base), kStepSeconds * 1.6, root, 1.0,
                     seedFor(kSeed, event++));
            playBass(bass, stepFrame(bar, base + 2), kStepSeconds * 0.8, root + 12, 0.7,
                     seedFor(kSeed, event++));
            playBass(bass, stepFrame(bar, base + 3), kStepSeconds * 0.8, root, 0.8,
                     seedFor(kSeed, event++));
        }

        // Chords held for the bar, released just in time for the next one.
        for (double tone : chord.tones) {
            // 14 steps are 1.4 s, and the 0.2 s release brings that to 1.6 s, exactly one bar.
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
                // Index 3 is the lowest tone two octaves up, which sits above the others: over A
                // minor, indices 0 to 3 give 69, 72, 76 and 81.
                double pitch = index == 3 ? chord.tones[0] + 24 : chord.tones[index] + 12;
                double velocity = step % 4 == 0 ? 1.0 : 0.7;
                playPluck(arp, stepFrame(bar, step), pitch, velocity, seedFor(kSeed, event++));
            }
        }
    }

    // Three sixteenths are 0.3 s, so the repeats fall between the beats. The echoes go in before
    // the ducking, so the arpeggio's repeats dip under the kicks as well.
    addLoopedEcho(lead, 3 * kStepFrames, 0.32, 0.3, 3000.0);
    addLoopedEcho(arp, 3 * kStepFrames, 0.25, 0.25, 2500.0);
    // Kicks two steps apart are closer (0.2 s) than a dip is long (0.3 s). The deeper dip wins at
    // each sample, so they do not multiply.
    duckOnKicks(bass, kicks, 0.3);
    duckOnKicks(pad, kicks, 0.5);
    duckOnKicks(arp, kicks, 0.4);

    Track mix(kFrames, true);
    mix.mix(drums, 1.0);
    mix.mix(bass, 0.55);
    mix.mix(pad, 0.2);
    mix.mix(lead, 0.34);
    mix.mix(arp, 0.3);
    // Must follow the last mix call: it first scales the whole sum to a peak of 1, so only the
    // ratios between the gains above matter, not their absolute size.
    saturate(mix.samples(), 1.5);
    return mix;
}

// The menus' theme: bright synth-pop in D major at 126 BPM, I-V-vi-IV. The first half grooves
// under the chords, the second brings in the hook; bar 16 fills back into bar 1.
Track makeMenuMusic() {
    constexpr uint64_t kSeed = 0x3E4A0001;
    // 126 BPM also gives whole frames: 2646000 / 504 = 5250 per sixteenth.
    constexpr Groove g = grooveAt(126, 16);
    const Harmony D{38, {62, 66, 69}};
    const Harmony A{33, {61, 64, 69}};
    const Harmony Bm{35, {62, 66, 71}};
    const Harmony G{31, {62, 67, 71}};
    const Harmony* progression[4] = {&D, &A, &Bm, &G};
    // One entry for each bar from 8 to 15, read as `hook[bar - 8]`. Raising the bar count above 16
    // needs more entries, or the lookup runs past the end.
    const std::vector<Note> hook[8] = {
        {{0, 2, 74}, {2, 2, 76}, {4, 4, 78}, {8, 2, 76}, {10, 2, 74}, {12, 4, 73}},
        {{0, 6, 76}, {6, 2, 73}, {8, 4, 69}, {12, 2, 71}, {14, 2, 73}},
        {{0, 2, 74}, {2, 2, 76}, {4, 4, 78}, {8, 4, 81}, {12, 4, 78}},
        {{0, 6, 79}, {6, 2, 78}, {8, 8, 76}},
        {{0, 2, 74}, {2, 2, 76}, {4, 4, 78}, {8, 2, 76}, {10, 2, 74}, {12, 4, 73}},
        {{0, 6, 76}, {6, 2, 73}, {8, 4, 69}, {12, 4, 73}},
        {{0, 4, 74}, {4, 4, 78}, {8, 8, 83}},
        {{0, 6, 81}, {6, 2, 79}, {8, 4, 78}, {12, 4, 76}}};

    Track drums(g.frames(), true);
    Track bass(g.frames(), true);
    Track chords(g.frames(), true);
    Track pluck(g.frames(), true);
    Track lead(g.frames(), true);
    std::vector<int64_t> kicks;
    uint64_t event = 0;
    for (int bar = 0; bar < g.bars; ++bar) {
        const Harmony& h = *progression[bar % 4];
        const bool chorus = bar >= 8;
        const bool fill = bar == 7 || bar == 15;
        for (int beat = 0; beat < 4; ++beat) {
            playKick(drums, g.at(bar, 4 * beat), 0.85, seedFor(kSeed, event++));
            kicks.push_back(g.at(bar, 4 * beat));
        }
        // The first two bars have no clap, so the beat builds up again on each repeat. In a fill
        // bar the snares replace the second clap.
        if (bar >= 2) {
            playClap(drums, g.at(bar, 4), 0.7, seedFor(kSeed, event++));
            if (!fill) {
                playClap(drums, g.at(bar, 12), 0.7, seedFor(kSeed, event++));
            }
        }
        if (fill) {
            for (int i = 0; i < 4; ++i) {
                playSnare(drums, g.at(bar, 12 + i), 0.4 + 0.15 * i, seedFor(kSeed, event++));
            }
        }
        for (int step = 0; step < 16; ++step) {
            const bool offbeat = step % 4 == 2;
            // Tested before the fill, so offbeat hats carry on through fill bars, and the open one
            // on step 14 lands with the third snare.
            if (offbeat) {
                playHat(drums, g.at(bar, step), 0.35, step == 14, seedFor(kSeed, event++));
            } else if (chorus && !(fill && step >= 12)) {
                playHat(drums, g.at(bar, step), step % 2 == 0 ? 0.18 : 0.12, false,
                        seedFor(kSeed, event++));
            }
        }
        if (bar == 0 || bar == 8) {
            playCrash(drums, g.at(bar, 0), 0.3, seedFor(kSeed, event++));
        }
        // Pumping octave eighths.
        for (int step = 0; step < 16; step += 2) {
            double pitch = h.bass + (step % 4 == 2 ? 12 : 0);
            playBass(bass, g.at(bar, step), g.seconds(1.6), pitch, step % 4 == 0 ? 1.0 : 0.75,
                     seedFor(kSeed, event++));
        }
        for (double tone : h.tones) {
            // A step is about 0.119 s, so 15 steps plus the 0.25 s release reach just past the bar
            // line and blend into the next chord. The last bar's tail wraps onto the first.
            playPad(chords, g.at(bar, 0), g.seconds(15), tone, 0.8, 1800.0, 0.25,
                    seedFor(kSeed, event++));
        }
        // A syncopated chord pluck from bar 5 on.
        if (bar >= 4) {
            for (int step : {0, 3, 6, 10, 12}) {
                for (double tone : h.tones) {
                    playPluck(pluck, g.at(bar, step), tone + 12, 0.4, seedFor(kSeed, event++));
                }
            }
        }
        if (chorus) {
            for (const Note& n : hook[bar - 8]) {
                playLead(lead, g.at(bar, n.step), g.seconds(n.length - 0.3), n.pitch, 1.0,
                         seedFor(kSeed, event++));
                // The bell goes into the lead's track and so shares its echo and level. It takes
                // no seed, so it leaves `event` alone.
                playBell(lead, g.at(bar, n.step), n.pitch + 12, 0.12, 0.25);
            }
        }
    }
    addLoopedEcho(lead, 3 * g.stepFrames, 0.3, 0.28, 3500.0);
    addLoopedEcho(pluck, 3 * g.stepFrames, 0.3, 0.3, 3000.0);
    // The drums loop, so the tail length of 0.0 is not used; the reverb wraps round instead.
    addReverb(drums, 0.3, 0.5, 0.08, 0.0);
    duckOnKicks(bass, kicks, 0.4);
    duckOnKicks(chords, kicks, 0.55);
    duckOnKicks(pluck, kicks, 0.35);

    return mixdown(g.frames(),
                   {{&drums, 1.0}, {&bass, 0.5}, {&chords, 0.16}, {&pluck, 0.45}, {&lead, 0.3}},
                   1.4);
}

}  // namespace

// Only registers the recipes; nothing is rendered until a recipe's `make` is called.
void addMusicRecipes(std::vector<ClipRecipe>& out) {
    // The first chase theme stays at the full rate: level 1 plays it and its bytes are settled.
    out.push_back({"gamePlay", kSampleRate, -3.0, makeGamePlay});
    // The lower rate applies when the clip is written. makeMenuMusic itself still works in 44100
    // Hz frames.
    out.push_back({"menuMusic", kMusicRate, -3.0, makeMenuMusic});
    addCityMusicRecipes(out);
}

}  // namespace synth
