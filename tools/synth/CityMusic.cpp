// One theme for each city of the game, in the order the missions visit them: the club
// district, downtown, the docks, the industrial zone and the tower. Each is a loop of whole
// bars at 22050 Hz; each is in its own key and tempo so a new city is heard at once.
#include <cmath>
#include <vector>

#include "Groove.h"
#include "Instruments.h"
#include "Recipes.h"

namespace synth {
namespace {

// ---------------------------------------------------------------------------------------------
// City 1, the club district: disco house at 125 BPM in D dorian. Four on the floor, a swung
// hat, an octave-popping funk bass and electric-piano stabs; the neon hook arrives in bar 9.

Track makeCity1Music() {
    // Each city has its own seed constant, and seedFor combines it with a running event number.
    // Two cities at the same event number therefore still pass different inputs to it.
    constexpr uint64_t kSeed = 0xC1700001;
    // The bar count is tied to the tables below. The chord list repeats after 8 bars, but the hook
    // is read as hook[bar - 8] and has eight entries, so more than 16 bars would read past its
    // end. At 125 BPM, 16 bars of four beats last 30.72 seconds.
    constexpr Groove g = grooveAt(125, 16);
    // A Harmony holds a bass note and the chord tones, as note numbers where 12 is an octave. The
    // tones of these four chords are voiced between 58 and 72, so the stabs move by small steps
    // from chord to chord while the bass note makes the larger jumps.
    const Harmony Dm7{38, {62, 65, 69, 72}};
    const Harmony G7{43, {59, 62, 65, 67}};
    const Harmony Bbmaj7{34, {58, 62, 65, 69}};
    const Harmony C7{36, {58, 60, 64, 67}};
    const Harmony* progression[8] = {&Dm7, &Dm7, &G7, &G7, &Dm7, &Dm7, &Bbmaj7, &C7};
    // Octave pops and sevenths: {step, length, interval above the root}.
    const Note bassLine[] = {{0, 2, 0},  {3, 1, 12}, {4, 1, 0},   {6, 1, 10}, {7, 1, 12},
                             {10, 2, 0}, {12, 1, 7}, {14, 1, 10}, {15, 1, 12}};
    // Unlike the bass line, whose third value is an interval added to the root, these third values
    // are absolute note numbers. They don't follow the chord by themselves: changing a chord in
    // the progression means checking the hook bar that sounds over it.
    const std::vector<Note> hook[8] = {
        {{0, 1, 74}, {2, 1, 77}, {3, 2, 79}, {6, 2, 81}, {10, 1, 79}, {11, 1, 77}, {12, 2, 74}},
        {{0, 3, 72}, {3, 1, 74}, {4, 2, 77}, {8, 2, 74}, {12, 4, 69}},
        {{0, 1, 74}, {2, 1, 77}, {3, 2, 79}, {6, 2, 83}, {10, 1, 81}, {11, 1, 79}, {12, 2, 77}},
        {{0, 3, 79}, {3, 1, 77}, {4, 4, 74}, {10, 2, 71}, {12, 4, 74}},
        {{0, 1, 74}, {2, 1, 77}, {3, 2, 79}, {6, 2, 81}, {10, 1, 79}, {11, 1, 77}, {12, 2, 74}},
        {{0, 3, 81}, {3, 1, 79}, {4, 2, 77}, {8, 2, 79}, {12, 4, 81}},
        {{0, 2, 82}, {2, 2, 81}, {4, 2, 77}, {8, 4, 74}, {12, 2, 77}},
        {{0, 2, 79}, {2, 2, 76}, {4, 4, 72}, {10, 2, 74}, {12, 4, 76}}};
    // Odd sixteenths come a little late: the shuffle that makes it dance.
    auto swing = [](double step) { return std::fmod(step, 2.0) == 1.0 ? step + 0.16 : step; };

    // Instruments are kept on separate tracks so that echo, reverb, ducking and mix level can be
    // set for each group. The kick shares the drums track, which is left out of the ducking.
    Track drums(g.frames(), true);
    Track bass(g.frames(), true);
    Track keys(g.frames(), true);
    Track pad(g.frames(), true);
    Track lead(g.frames(), true);
    // Start frames of the kicks, gathered while the bars are written and handed to duckOnKicks
    // after the loop. A kick that isn't recorded here has no effect on the other tracks.
    std::vector<int64_t> kicks;
    // Counts the seeded sounds in the order they are written. Adding, removing or moving one such
    // call shifts the number passed to every later call, so a small edit early in a bar changes
    // the seeds of the rest of the piece too.
    uint64_t event = 0;
    for (int bar = 0; bar < g.bars; ++bar) {
        const Harmony& h = *progression[bar % 8];
        const bool second = bar >= 8;
        for (int beat = 0; beat < 4; ++beat) {
            playKick(drums, g.at(bar, 4 * beat), 0.9, seedFor(kSeed, event++));
            kicks.push_back(g.at(bar, 4 * beat));
        }
        playClap(drums, g.at(bar, 4), 0.75, seedFor(kSeed, event++));
        playClap(drums, g.at(bar, 12), 0.75, seedFor(kSeed, event++));
        // A quiet pickup clap on the last sixteenth of bars 4, 8, 12 and 16 leads into the next
        // group of four, the last one into the start of the loop.
        if (bar % 4 == 3) {
            playClap(drums, g.at(bar, 15), 0.35, seedFor(kSeed, event++));
        }
        for (int step = 0; step < 16; ++step) {
            // Steps 2, 6, 10 and 14 lie halfway between the kicks and get the louder hat. They are
            // even, so the swing would leave them in place anyway; only the odd steps in the other
            // branch are delayed.
            if (step % 4 == 2) {
                playHat(drums, g.at(bar, step), 0.4, true, seedFor(kSeed, event++));
            } else {
                // Odd steps are louder than the remaining even ones, which brings out the shuffle.
                // The second half raises both by 1.3, so an odd step goes from 0.16 to 0.208.
                double velocity = step % 2 == 1 ? 0.16 : 0.1;
                playHat(drums, g.at(bar, swing(step)), velocity * (second ? 1.3 : 1.0), false,
                        seedFor(kSeed, event++));
            }
        }
        if (bar == 0 || bar == 8) {
            playCrash(drums, g.at(bar, 0), 0.25, seedFor(kSeed, event++));
        }
        for (const Note& n : bassLine) {
            // Sounding for 0.8 of the written length leaves a gap before the next note, which
            // keeps the line bouncy. Over Dm7 the entry {3, 1, 12} plays note 38 + 12 = 50 at step
            // 3.16, at 0.75 because it isn't the root.
            playBass(bass, g.at(bar, swing(n.step)), g.seconds(n.length * 0.8), h.bass + n.pitch,
                     n.pitch == 0 ? 1.0 : 0.75, seedFor(kSeed, event++));
        }
        // Each entry is {step, length in steps}. The table holds doubles because lengths are
        // fractional; the step still works with swing, whose fmod comparison is exact for whole
        // numbers, so 7 becomes 7.16 and 10 stays.
        const double stabs[][2] = {{2, 1.5}, {7, 0.8}, {10, 1.5}, {14, 0.8}};
        for (const auto& stab : stabs) {
            for (double tone : h.tones) {
                playEPiano(keys, g.at(bar, swing(stab[0])), g.seconds(stab[1]), tone, 0.5,
                           seedFor(kSeed, event++));
            }
        }
        for (double tone : h.tones) {
            playPad(pad, g.at(bar, 0), g.seconds(15), tone - 12, 0.6, 900.0, 0.3,
                    seedFor(kSeed, event++));
        }
        if (second) {
            // The hook is doubled: a pluck gives the front of each note and the lead carries its
            // length. Both take the same swung start, so they must be moved together. Taking 0.3
            // off the length stays positive because the shortest note is one step.
            for (const Note& n : hook[bar - 8]) {
                playPluck(lead, g.at(bar, swing(n.step)), n.pitch, 0.9, seedFor(kSeed, event++));
                playLead(lead, g.at(bar, swing(n.step)), g.seconds(n.length - 0.3), n.pitch, 0.5,
                         seedFor(kSeed, event++));
            }
        }
    }
    // The effects change the tracks in place, so their order is heard. Echo comes first and is
    // then reverberated where a track has both; ducking comes last, so the tails dip with the
    // kicks as well. Three steps at this tempo are 0.36 seconds, which sets the echoes against the
    // straight beat.
    addLoopedEcho(lead, 3 * g.stepFrames, 0.35, 0.35, 3500.0);
    addLoopedEcho(keys, 6 * g.stepFrames, 0.25, 0.2, 2500.0);
    addReverb(drums, 0.35, 0.5, 0.1, 0.0);
    addReverb(keys, 0.6, 0.4, 0.25, 0.0);
    duckOnKicks(bass, kicks, 0.35);
    duckOnKicks(keys, kicks, 0.3);
    duckOnKicks(pad, kicks, 0.6);
    return mixdown(g.frames(),
                   {{&drums, 1.0}, {&bass, 0.55}, {&keys, 0.14}, {&pad, 0.12}, {&lead, 0.55}}, 1.4);
}

// ---------------------------------------------------------------------------------------------
// City 2, downtown: a tense chase at 140 BPM in E minor. Staccato strings tick like a clock
// over toms; the first half is half-time, the second doubles up with a brass line above.

Track makeCity2Music() {
    constexpr uint64_t kSeed = 0xC1700002;
    constexpr Groove g = grooveAt(140, 16);
    const Harmony Em{40, {52, 55, 59}};
    const Harmony C{36, {52, 55, 60}};
    const Harmony Am{33, {52, 57, 60}};
    const Harmony B{35, {51, 54, 59}};
    const Harmony F{41, {53, 57, 60}};
    // Read with the bar number directly, without a modulo, so it needs one entry for each of the
    // 16 bars. The second half repeats the first except for bar 14, where F replaces Am.
    const Harmony* progression[16] = {&Em, &Em, &C, &C, &Am, &Am, &B, &B,
                                      &Em, &Em, &C, &C, &Am, &F,  &B, &B};
    // The ostinato, in semitones above the root: a minor and a major shape, each with a
    // half-step rub at the end of the bar that never quite resolves.
    const int minorShape[16] = {0, 12, 0, 7, 0, 12, 0, 8, 0, 12, 0, 7, 0, 12, 3, 1};
    const int majorShape[16] = {0, 12, 0, 7, 0, 12, 0, 9, 0, 12, 0, 7, 0, 12, 4, 1};
    const std::vector<Note> brassLine[8] = {{{0, 16, 71}},
                                            {{0, 8, 72}, {8, 8, 71}},
                                            {{0, 12, 76}, {12, 4, 74}},
                                            {{0, 16, 72}},
                                            {{0, 8, 69}, {8, 8, 72}},
                                            {{0, 16, 77}},
                                            {{0, 8, 75}, {8, 8, 78}},
                                            {{0, 16, 71}}};

    Track drums(g.frames(), true);
    Track toms(g.frames(), true);
    Track bass(g.frames(), true);
    Track strings(g.frames(), true);
    Track pad(g.frames(), true);
    Track brass(g.frames(), true);
    Track fx(g.frames(), true);
    std::vector<int64_t> kicks;
    uint64_t event = 0;
    for (int bar = 0; bar < g.bars; ++bar) {
        const Harmony& h = *progression[bar];
        const bool second = bar >= 8;
        // The snare and kick decide how fast the bar feels, not the tempo, which never changes.
        // The first half has one snare at step 8; the second has snares at 4 and 12 and an extra
        // kick at 6.
        std::vector<int> kickSteps = second ? std::vector<int>{0, 6, 10} : std::vector<int>{0, 10};
        for (int step : kickSteps) {
            playKick(drums, g.at(bar, step), 0.9, seedFor(kSeed, event++));
            kicks.push_back(g.at(bar, step));
        }
        if (second) {
            playSnare(drums, g.at(bar, 4), 0.75, seedFor(kSeed, event++));
            playSnare(drums, g.at(bar, 12), 0.75, seedFor(kSeed, event++));
        } else {
            playSnare(drums, g.at(bar, 8), 0.8, seedFor(kSeed, event++));
        }
        // The stride doubles the hats from eight to sixteen a bar in the second half. Steps 2, 6,
        // 10 and 14 are reached with either stride, so the accents stay in the same places.
        for (int step = 0; step < 16; step += second ? 1 : 2) {
            playHat(drums, g.at(bar, step), step % 4 == 2 ? 0.3 : 0.16, false,
                    seedFor(kSeed, event++));
        }
        // The first value is the step and the other two go to playTom. None of the hits falls on a
        // beat (0, 4, 8 or 12), so the toms fill the spaces between kick and snare.
        const double tomHits[][3] = {{3, 110, 0.6}, {6, 92, 0.5}, {11, 110, 0.55}, {14, 82, 0.6}};
        for (const auto& hit : tomHits) {
            playTom(toms, g.at(bar, hit[0]), hit[1], hit[2], 0.18, seedFor(kSeed, event++));
        }
        if (bar == 0 || bar == 8) {
            playCrash(drums, g.at(bar, 0), 0.3, seedFor(kSeed, event++));
        }
        // The bass is struck again at step 10 together with the kick there. Lengths of 9.5 and 5.5
        // steps end each note half a step before the next one starts, at 9.5 and 15.5. playSub
        // takes no seed, so these calls leave the event count alone.
        playSub(bass, g.at(bar, 0), g.seconds(9.5), h.bass, 1.0);
        playSub(bass, g.at(bar, 10), g.seconds(5.5), h.bass, 0.85);
        // The chord is recognised by address: h refers to one of the objects named above, so &h
        // equals that object's address. A new major chord must be added to this test, or it gets
        // the minor shape. In bar 2, over C, step 14 plays 36 + 24 + 4 = 64, the major third.
        const int* shape = &h == &B || &h == &C || &h == &F ? majorShape : minorShape;
        for (int step = 0; step < 16; ++step) {
            double velocity = step % 4 == 0 ? 0.9 : 0.65;
            playStrings(strings, g.at(bar, step), g.seconds(0.45), h.bass + 24 + shape[step],
                        velocity, 0.004, seedFor(kSeed, event++));
        }
        for (double tone : h.tones) {
            playStrings(pad, g.at(bar, 0), g.seconds(15.5), tone, 0.5, 0.25,
                        seedFor(kSeed, event++));
        }
        if (second) {
            for (const Note& n : brassLine[bar - 8]) {
                playBrass(brass, g.at(bar, n.step), g.seconds(n.length - 0.5), n.pitch, 0.8, 0.3,
                          0.15, seedFor(kSeed, event++));
                // The same line an octave lower and softer thickens the melody. It takes its own
                // event number, so it is seeded apart from the upper voice.
                playBrass(brass, g.at(bar, n.step), g.seconds(n.length - 0.5), n.pitch - 12, 0.45,
                          0.3, 0.0, seedFor(kSeed, event++));
            }
        }
        // Starting at step 8 and lasting eight steps, the riser ends exactly on the next downbeat:
        // the entry of the faster half after bar index 7, and the start of the loop after bar
        // index 15.
        if (bar == 7 || bar == 15) {
            playRiser(fx, g.at(bar, 8), g.seconds(8), 0.5, seedFor(kSeed, event++));
        }
    }
    addReverb(drums, 0.5, 0.5, 0.14, 0.0);
    addReverb(toms, 0.6, 0.5, 0.2, 0.0);
    addReverb(strings, 0.55, 0.5, 0.2, 0.0);
    addReverb(brass, 0.7, 0.4, 0.25, 0.0);
    duckOnKicks(bass, kicks, 0.3);
    duckOnKicks(pad, kicks, 0.4);
    return mixdown(g.frames(),
                   {{&drums, 1.0},
                    {&toms, 0.7},
                    {&bass, 0.25},
                    {&strings, 0.7},
                    {&pad, 0.18},
                    {&brass, 0.45},
                    {&fx, 1.0}},
                   1.5);
}

// ---------------------------------------------------------------------------------------------
// City 3, the docks and the sea port: dark and heavy at 98 BPM in C minor, half-time. A
// growling bass, a big roomy snare, chains and containers clanking, a fog horn and a cold bell.

Track makeCity3Music() {
    constexpr uint64_t kSeed = 0xC1700003;
    // Twelve bars here, matching the twelve entries of the progression, which is indexed by bar
    // without a modulo. At 98 BPM the loop lasts about 29.4 seconds, close to the other themes
    // despite having fewer bars.
    constexpr Groove g = grooveAt(98, 12);
    const Harmony Cm{36, {48, 51, 55}};
    const Harmony Ab{32, {48, 51, 56}};
    const Harmony Fm{29, {48, 53, 56}};
    const Harmony Db{37, {49, 53, 56}};
    const Harmony G{31, {47, 50, 55}};
    const Harmony* progression[12] = {&Cm, &Cm, &Ab, &Ab, &Fm, &Fm, &Db, &G, &Cm, &Cm, &Ab, &G};
    // Pairs of {step, note}, written for a chord whose lowest tone is 48 and shifted for the
    // others where they are played.
    const double bellMotif[][2] = {{0, 72}, {6, 75}, {12, 79}};

    Track drums(g.frames(), true);
    Track bass(g.frames(), true);
    Track pad(g.frames(), true);
    Track metal(g.frames(), true);
    Track horn(g.frames(), true);
    Track bells(g.frames(), true);
    std::vector<int64_t> kicks;
    uint64_t event = 0;
    for (int bar = 0; bar < g.bars; ++bar) {
        const Harmony& h = *progression[bar];
        const double kickHits[][2] = {{0, 1.0}, {7, 0.6}, {10, 0.9}};
        for (const auto& hit : kickHits) {
            playKick(drums, g.at(bar, hit[0]), hit[1], seedFor(kSeed, event++));
            kicks.push_back(g.at(bar, hit[0]));
        }
        playSnare(drums, g.at(bar, 8), 1.0, seedFor(kSeed, event++));
        playClap(drums, g.at(bar, 8), 0.5, seedFor(kSeed, event++));
        // Hats fall on steps 2, 6, 10 and 14. The flag is set only for the last one of odd bars,
        // the same step as the low clank below.
        for (int step = 2; step < 16; step += 4) {
            playHat(drums, g.at(bar, step), 0.2, step == 14 && bar % 2 == 1,
                    seedFor(kSeed, event++));
        }
        if (bar % 4 == 0) {
            playCrash(drums, g.at(bar, 0), 0.25, seedFor(kSeed, event++));
        }
        // The higher value for the last four bars lets the bass grow brighter towards the end; the
        // jump back to 420 comes at the loop point.
        const double cutoff = bar < 8 ? 420.0 : 700.0;
        playReese(bass, g.at(bar, 0), g.seconds(15.5), h.bass, 1.0, cutoff,
                  seedFor(kSeed, event++));
        for (double tone : h.tones) {
            playPad(pad, g.at(bar, 0), g.seconds(15.5), tone, 0.7, 650.0, 0.4,
                    seedFor(kSeed, event++));
        }
        // Chains and steel boxes: a low clank at the end of odd bars, a lighter one mid-bar.
        if (bar % 2 == 1) {
            playMetalRing(metal, g.at(bar, 14), 0.5, 310.0, 0.5, seedFor(kSeed, event++));
            playGrain(metal, g.at(bar, 14), 0.6, 1800.0, 0.01, seedFor(kSeed, event++));
        }
        if (bar % 4 == 2) {
            playMetalRing(metal, g.at(bar, 6), 0.35, 520.0, 0.35, seedFor(kSeed, event++));
        }
        // A horn note of 28 steps lasts a bar and three quarters, so it runs on into the next bar
        // and keeps the pitch of the chord it began on. At bar 6 that is Db: the notes are 49 and
        // 56, an octave and an octave plus a fifth above the bass, and they still sound when bar 7
        // moves to G.
        if (bar == 0 || bar == 6) {
            playBrass(horn, g.at(bar, 0), g.seconds(28), h.bass + 12, 0.6, 1.2, 0.0,
                      seedFor(kSeed, event++));
            playBrass(horn, g.at(bar, 0), g.seconds(28), h.bass + 19, 0.3, 1.2, 0.0,
                      seedFor(kSeed, event++));
        }
        if (bar >= 6) {
            for (const auto& note : bellMotif) {
                // The motif moves in parallel by the distance of the chord's lowest tone from 48.
                // Over Db that tone is 49, so 72, 75, 79 become 73, 76, 80; over G it is 47 and
                // they become 71, 74, 78. Cm and Ab both start at 48 and leave it as written.
                double pitch = note[1] + (h.tones[0] - 48);
                playBell(bells, g.at(bar, note[0]), pitch, 0.4, 0.5);
            }
        }
    }
    // Six steps is also the spacing of the bell notes (0, 6, 12), so the first repeat of one bell
    // lands on the next and the motif overlaps itself.
    addLoopedEcho(bells, 6 * g.stepFrames, 0.45, 0.4, 2500.0);
    addReverb(drums, 0.75, 0.45, 0.3, 0.0);
    addReverb(metal, 0.85, 0.4, 0.45, 0.0);
    addReverb(bells, 0.85, 0.3, 0.4, 0.0);
    duckOnKicks(bass, kicks, 0.3);
    return mixdown(
        g.frames(),
        {{&drums, 1.0}, {&bass, 0.32}, {&pad, 0.2}, {&metal, 0.35}, {&horn, 0.35}, {&bells, 0.25}},
        1.7);
}

// ---------------------------------------------------------------------------------------------
// City 4, the industrial zone: driving and mechanical at 135 BPM in F minor. An acid bass
// runs sixteenths like a machine, anvils ring on the backbeat and pistons chuff between.

Track makeCity4Music() {
    constexpr uint64_t kSeed = 0xC1700004;
    constexpr Groove g = grooveAt(135, 16);
    const Harmony Fm{41, {53, 56, 60}};
    const Harmony Db{37, {53, 56, 61}};
    const Harmony Eb{39, {55, 58, 63}};
    const Harmony Bbm{34, {53, 58, 61}};
    const Harmony C{36, {55, 60, 64}};
    const Harmony* progression[16] = {&Fm, &Fm, &Db,  &Eb, &Fm, &Fm, &Db,  &Eb,
                                      &Fm, &Db, &Bbm, &C,  &Fm, &Db, &Bbm, &C};
    // Semitones above the root, -1 a rest; and which steps bite harder.
    const int line[16] = {0, -1, 12, 0, 3, 0, 12, 7, 0, -1, 10, 0, 12, 7, 3, 0};
    // Runs in parallel with the bass line above, step for step. The entries at steps 1 and 9
    // belong to rests and aren't used.
    const double accents[16] = {1, 0, 0.3, 0, 0.6, 0, 0.3, 0.8, 1, 0, 0.4, 0, 0.7, 0.3, 0.5, 0};
    // Positions within the chord's tones, not semitones. Each chord needs at least three tones for
    // this to stay in range.
    const int arpeggio[4] = {0, 1, 2, 1};

    Track drums(g.frames(), true);
    Track metal(g.frames(), true);
    Track bass(g.frames(), true);
    Track pad(g.frames(), true);
    Track arp(g.frames(), true);
    std::vector<int64_t> kicks;
    uint64_t event = 0;
    for (int bar = 0; bar < g.bars; ++bar) {
        const Harmony& h = *progression[bar];
        const bool second = bar >= 8;
        for (int beat = 0; beat < 4; ++beat) {
            playKick(drums, g.at(bar, 4 * beat), 0.95, seedFor(kSeed, event++));
            kicks.push_back(g.at(bar, 4 * beat));
        }
        // An extra, softer kick pushes odd bars into the next one. It isn't added to kicks, so the
        // bass, pad and arpeggio don't dip for it.
        if (bar % 2 == 1) {
            playKick(drums, g.at(bar, 14), 0.6, seedFor(kSeed, event++));
        }
        for (int step : {4, 12}) {
            playSnare(drums, g.at(bar, step), 0.7, seedFor(kSeed, event++));
            playClap(drums, g.at(bar, step), 0.5, seedFor(kSeed, event++));
            playMetalRing(metal, g.at(bar, step), 0.45, 880.0, 0.12, seedFor(kSeed, event++));
        }
        for (int step = 0; step < 16; ++step) {
            playHat(drums, g.at(bar, step), step % 4 == 2 ? 0.3 : 0.14, false,
                    seedFor(kSeed, event++));
        }
        // Pistons between the beats, and the press's clank twice a bar.
        for (int step = 2; step < 16; step += 4) {
            playGrain(metal, g.at(bar, step), 0.5, 650.0, 0.02, seedFor(kSeed, event++));
        }
        for (int step : {3, 11}) {
            playMetalRing(metal, g.at(bar, step), 0.22, 620.0, 0.06, seedFor(kSeed, event++));
        }
        if (bar % 4 == 0) {
            playCrash(drums, g.at(bar, 0), 0.28, seedFor(kSeed, event++));
        }
        for (int step = 0; step < 16; ++step) {
            // The rest is skipped before event is advanced, so turning a rest into a note, or the
            // reverse, shifts the seeds of everything after it.
            if (line[step] < 0) {
                continue;
            }
            // Only the accent is held back in the first half; the loudness below uses the unscaled
            // table. At step 2 the loudness is 0.6 + 0.4 * 0.3 = 0.72 throughout, while the accent
            // goes from 0.21 to 0.3, so the line gains bite rather than volume.
            double accent = accents[step] * (second ? 1.0 : 0.7);
            playAcid(bass, g.at(bar, step), g.seconds(0.55), h.bass + line[step],
                     0.6 + 0.4 * accents[step], accent, seedFor(kSeed, event++));
        }
        for (double tone : h.tones) {
            playPad(pad, g.at(bar, 0), g.seconds(15.5), tone, 0.7, 1100.0, 0.3,
                    seedFor(kSeed, event++));
        }
        if (second) {
            for (int step = 0; step < 16; ++step) {
                // Goes up and back through the chord once a beat, an octave above the pad. Over Fm
                // the four steps give 65, 68, 72, 68.
                double pitch = h.tones[static_cast<size_t>(arpeggio[step % 4])] + 12;
                playPluck(arp, g.at(bar, step), pitch, step % 4 == 0 ? 0.8 : 0.55,
                          seedFor(kSeed, event++));
            }
        }
    }
    addLoopedEcho(arp, 3 * g.stepFrames, 0.3, 0.3, 2800.0);
    addReverb(metal, 0.5, 0.5, 0.25, 0.0);
    addReverb(drums, 0.3, 0.5, 0.08, 0.0);
    duckOnKicks(bass, kicks, 0.35);
    duckOnKicks(pad, kicks, 0.5);
    duckOnKicks(arp, kicks, 0.3);
    return mixdown(g.frames(),
                   {{&drums, 1.0}, {&metal, 0.6}, {&bass, 0.6}, {&pad, 0.14}, {&arp, 0.4}}, 1.6);
}

// ---------------------------------------------------------------------------------------------
// City 5, the tower: the finale, epic at 147 BPM in D minor. Taiko and toms, a string
// ostinato, a choir, brass stabs and then the heroic theme; bar 16 rolls back into bar 1.

Track makeCity5Music() {
    constexpr uint64_t kSeed = 0xC1700005;
    constexpr Groove g = grooveAt(147, 16);
    const Harmony Dm{38, {62, 65, 69}};
    const Harmony Bb{34, {62, 65, 70}};
    const Harmony F{41, {60, 65, 69}};
    const Harmony C{36, {60, 64, 67}};
    const Harmony Gm{43, {62, 67, 70}};
    const Harmony A{33, {61, 64, 69}};
    const Harmony* progression[16] = {&Dm, &Bb, &F, &C, &Dm, &Bb, &Gm, &A,
                                      &Dm, &Bb, &F, &C, &Gm, &Bb, &A,  &A};
    // Up to its last step this uses only root, fifth and octave, with no third or sixth, so one
    // shape serves both major and minor chords and no choice by chord is needed. The final 15
    // reaches above the octave to lead into the next bar.
    const int ostinato[16] = {0, 12, 7, 12, 0, 12, 7, 12, 0, 12, 7, 12, 0, 12, 7, 15};
    const std::vector<Note> theme[8] = {{{0, 6, 74}, {6, 2, 76}, {8, 4, 77}, {12, 4, 81}},
                                        {{0, 8, 82}, {8, 4, 81}, {12, 4, 77}},
                                        {{0, 6, 81}, {6, 2, 79}, {8, 8, 77}},
                                        {{0, 4, 76}, {4, 4, 77}, {8, 4, 79}, {12, 4, 76}},
                                        {{0, 6, 74}, {6, 2, 79}, {8, 8, 82}},
                                        {{0, 6, 81}, {6, 2, 79}, {8, 4, 77}, {12, 4, 74}},
                                        {{0, 8, 76}, {8, 4, 73}, {12, 4, 76}},
                                        {{0, 12, 81}, {12, 4, 73}}};

    Track drums(g.frames(), true);
    Track taiko(g.frames(), true);
    Track bass(g.frames(), true);
    Track strings(g.frames(), true);
    Track choir(g.frames(), true);
    Track brass(g.frames(), true);
    Track fx(g.frames(), true);
    std::vector<int64_t> kicks;
    uint64_t event = 0;
    for (int bar = 0; bar < g.bars; ++bar) {
        const Harmony& h = *progression[bar];
        const bool second = bar >= 8;
        for (int step : {0, 8}) {
            playKick(drums, g.at(bar, step), 1.0, seedFor(kSeed, event++));
            kicks.push_back(g.at(bar, step));
        }
        playSnare(drums, g.at(bar, 4), 0.8, seedFor(kSeed, event++));
        playSnare(drums, g.at(bar, 12), 0.8, seedFor(kSeed, event++));
        for (int step = 2; step < 16; step += 4) {
            playHat(drums, g.at(bar, step), 0.25, false, seedFor(kSeed, event++));
        }
        if (bar % 4 == 0) {
            playCrash(drums, g.at(bar, 0), 0.4, seedFor(kSeed, event++));
        }
        const double bigHits[][3] = {{0, 55, 1.0}, {6, 55, 0.7}, {8, 55, 0.9}};
        for (const auto& hit : bigHits) {
            playTom(taiko, g.at(bar, hit[0]), hit[1], hit[2], 0.35, seedFor(kSeed, event++));
        }
        // The last bar swaps the usual three closing hits for a roll over steps 8 to 15. The riser
        // starts at step 4 and lasts twelve steps, so both run right up to the loop point.
        if (bar == 15) {
            // The roll back into bar 1: sixteenths on the toms, rising.
            for (int i = 0; i < 8; ++i) {
                // Over the eight hits the third argument climbs from 90 to 146 and the loudness
                // from 0.45 to 0.94, so the roll peaks just before bar 1 returns.
                playTom(taiko, g.at(bar, 8 + i), 90.0 + 8.0 * i, 0.45 + 0.07 * i, 0.15,
                        seedFor(kSeed, event++));
            }
            playRiser(fx, g.at(bar, 4), g.seconds(12), 0.45, seedFor(kSeed, event++));
        } else {
            for (const double step : {12.0, 14.0, 15.0}) {
                playTom(taiko, g.at(bar, step), 110.0, 0.45, 0.15, seedFor(kSeed, event++));
            }
        }
        // Two notes of 7.5 steps, starting with the kicks at 0 and 8. The half step left after
        // each separates it from the next, and the second is slightly softer to keep the weight on
        // the downbeat.
        playSub(bass, g.at(bar, 0), g.seconds(7.5), h.bass, 1.0);
        playSub(bass, g.at(bar, 8), g.seconds(7.5), h.bass, 0.9);
        for (int step = 0; step < 16; ++step) {
            playStrings(strings, g.at(bar, step), g.seconds(0.5), h.bass + 24 + ostinato[step],
                        step % 4 == 0 ? 0.9 : 0.6, 0.004, seedFor(kSeed, event++));
        }
        for (double tone : h.tones) {
            playChoir(choir, g.at(bar, 0), g.seconds(15.5), tone - 12, 0.5,
                      seedFor(kSeed, event++));
        }
        // Brass stabs on the chord; softer once the theme has the brass's attention.
        const double stab = second ? 0.35 : 0.6;
        for (double tone : h.tones) {
            playBrass(brass, g.at(bar, 0), g.seconds(3), tone - 12, stab, 0.15, 0.0,
                      seedFor(kSeed, event++));
            playBrass(brass, g.at(bar, 10), g.seconds(2), tone - 12, 0.8 * stab, 0.15, 0.0,
                      seedFor(kSeed, event++));
        }
        if (second) {
            for (const Note& n : theme[bar - 8]) {
                // Theme notes are absolute, from 73 to 82, and the stabs are taken an octave below
                // the chord tones, which leaves the melody clear on top. The copy an octave lower
                // fills the space between them.
                playBrass(brass, g.at(bar, n.step), g.seconds(n.length - 0.4), n.pitch, 0.85, 0.3,
                          0.18, seedFor(kSeed, event++));
                playBrass(brass, g.at(bar, n.step), g.seconds(n.length - 0.4), n.pitch - 12, 0.5,
                          0.3, 0.1, seedFor(kSeed, event++));
            }
        }
    }
    addReverb(drums, 0.6, 0.5, 0.18, 0.0);
    addReverb(taiko, 0.75, 0.5, 0.3, 0.0);
    addReverb(strings, 0.6, 0.5, 0.22, 0.0);
    addReverb(choir, 0.85, 0.4, 0.35, 0.0);
    addReverb(brass, 0.75, 0.4, 0.3, 0.0);
    // The kick falls only on steps 0 and 8 here, so the bass and choir dip twice a bar. Strings
    // and brass are left steady to keep the ostinato and theme even.
    duckOnKicks(bass, kicks, 0.3);
    duckOnKicks(choir, kicks, 0.25);
    return mixdown(g.frames(),
                   {{&drums, 0.9},
                    {&taiko, 0.55},
                    {&bass, 0.25},
                    {&strings, 0.55},
                    {&choir, 0.14},
                    {&brass, 0.38},
                    {&fx, 1.0}},
                   1.6);
}

}  // namespace

// Appends one recipe for each city and leaves what out already holds. The makers are passed as
// functions and not called, so nothing is composed here; a theme is rendered when its recipe's
// function is run. Each maker builds its own tracks and counters, so the themes don't depend on
// the order in which they are made.
void addCityMusicRecipes(std::vector<ClipRecipe>& out) {
    out.push_back({"city1Music", kMusicRate, -3.0, makeCity1Music});
    out.push_back({"city2Music", kMusicRate, -3.0, makeCity2Music});
    out.push_back({"city3Music", kMusicRate, -3.0, makeCity3Music});
    out.push_back({"city4Music", kMusicRate, -3.0, makeCity4Music});
    out.push_back({"city5Music", kMusicRate, -3.0, makeCity5Music});
}

}  // namespace synth
