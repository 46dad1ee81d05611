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

}  // namespace synth
