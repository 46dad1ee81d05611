// The instruments of the music and jingles. Each plays one note into a track, starting at frame
// `start`; `velocity` scales it (about 0..1) and `pitch` is a MIDI note number.
#pragma once

#include <cstdint>

#include "Track.h"

namespace synth {

void playKick(Track& track, int64_t start, double velocity, uint64_t seed);
void playSnare(Track& track, int64_t start, double velocity, uint64_t seed);
void playHat(Track& track, int64_t start, double velocity, bool open, uint64_t seed);
void playCrash(Track& track, int64_t start, double velocity, uint64_t seed);
void playBass(Track& track, int64_t start, double gate, double pitch, double velocity,
              uint64_t seed);
void playLead(Track& track, int64_t start, double gate, double pitch, double velocity,
              uint64_t seed);
void playPluck(Track& track, int64_t start, double pitch, double velocity, uint64_t seed);
void playPad(Track& track, int64_t start, double gate, double pitch, double velocity, double cutoff,
             double release, uint64_t seed);
void playBrass(Track& track, int64_t start, double gate, double pitch, double velocity,
               double release, double vibrato, uint64_t seed);
void playBell(Track& track, int64_t start, double pitch, double velocity, double decay);
void playSoft(Track& track, int64_t start, double gate, double pitch, double velocity, double droop,
              uint64_t seed);

// The city themes' instruments.

void playClap(Track& track, int64_t start, double velocity, uint64_t seed);
/// `hz` is the skin's settled pitch; `decay` its ring in seconds.
void playTom(Track& track, int64_t start, double hz, double velocity, double decay, uint64_t seed);
void playEPiano(Track& track, int64_t start, double gate, double pitch, double velocity,
                uint64_t seed);
/// `cutoff` in Hz sets how much growl comes through.
void playReese(Track& track, int64_t start, double gate, double pitch, double velocity,
               double cutoff, uint64_t seed);
void playAcid(Track& track, int64_t start, double gate, double pitch, double velocity,
              double accent, uint64_t seed);
void playStrings(Track& track, int64_t start, double gate, double pitch, double velocity,
                 double attack, uint64_t seed);
void playChoir(Track& track, int64_t start, double gate, double pitch, double velocity,
               uint64_t seed);
/// Lasts `seconds` from `start` and ends at full swell, for the bar line that follows.
void playRiser(Track& track, int64_t start, double seconds, double velocity, uint64_t seed);
void playSub(Track& track, int64_t start, double gate, double pitch, double velocity);

// Sound-effect voices.

/// A gunshot: crack, muzzle blast, low thump and the slap off nearby walls. `weight` (about 0.5
/// to 1.5) darkens and lengthens it, for heavier guns.
void playGunshot(Track& track, int64_t start, double velocity, double weight, uint64_t seed);

/// A ring of a few inharmonic partials: struck metal. `hz` is the lowest one.
void playMetalRing(Track& track, int64_t start, double velocity, double hz, double decay,
                   uint64_t seed);

/// A tiny burst of band-passed noise: a chip of concrete, a grain of gravel, a crackle of fire.
void playGrain(Track& track, int64_t start, double velocity, double hz, double decay,
               uint64_t seed);

/// A dull low thud: the body of a crash, a chunk of debris landing.
void playThud(Track& track, int64_t start, double velocity, double hz, double decay, uint64_t seed);

}  // namespace synth
