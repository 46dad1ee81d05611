// Timing and harmony helpers shared by the music loops.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Track.h"

namespace synth {

/// The grid of a loop: sixteenth notes of a whole number of frames, sixteen to the bar, so the
/// loop's length is exact and its seam falls on a bar line.
struct Groove {
    int stepFrames;
    int bars;

    static constexpr int kStepsPerBar = 16;

    int64_t frames() const { return static_cast<int64_t>(stepFrames) * kStepsPerBar * bars; }
    /// The frame of `step` sixteenths into `bar`; fractions place swung and pushed notes.
    int64_t at(int bar, double step) const {
        return std::llround((bar * kStepsPerBar + step) * stepFrames);
    }
    /// The length of `steps` sixteenths, in seconds.
    double seconds(double steps) const { return steps * stepFrames / kSr; }
};

/// The groove for `bpm`; only tempos whose sixteenth is a whole, even number of frames are
/// allowed, so the loop also halves cleanly to 22050 Hz.
consteval Groove grooveAt(int bpm, int bars) {
    if (kSampleRate * 60 % (bpm * 4) != 0 || kSampleRate * 60 / (bpm * 4) * 16 % 2 != 0) {
        throw "a sixteenth note at this tempo is not a whole number of frames";
    }
    return Groove{kSampleRate * 60 / (bpm * 4), bars};
}

/// One chord of a progression: the bass note and the chord's tones (MIDI notes).
struct Harmony {
    double bass;
    std::vector<double> tones;
};

/// A melody note: where it starts in the bar and how long it is, in sixteenths.
struct Note {
    double step;
    double length;
    double pitch;
};

/// Sums stems into the final loop with their gains, then rounds off the peaks.
inline Track mixdown(int64_t frames, std::initializer_list<std::pair<const Track*, double>> stems,
                     double drive) {
    Track mix(frames, true);
    for (const auto& [stem, gain] : stems) {
        mix.mix(*stem, gain);
    }
    saturate(mix.samples(), drive);
    return mix;
}

}  // namespace synth
