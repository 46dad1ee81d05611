#pragma once

#include <vector>

namespace platform {

/// Picks the highest quality preset that holds a frame rate, from the times of frames of play:
/// it starts at one preset, measures a run of frames there (after letting a few settle: a new
/// preset's first frames build shaders and buffers), then steps down while the preset misses
/// the rate; a preset that holds with room to spare is followed by one try of the next one up,
/// and if that misses, the one below it is final. Each preset is tried at most once, so the
/// choice never swings back and forth, and it ends after a few runs at most.
///
/// A preset holds when three frames in four (the 75th percentile) take no longer than the
/// target's frame time (with 5 % of slack for timer jitter); it has room to spare when they
/// take at most `headroom` of it. Only the times fed in count, so a test can feed them.
class QualityChooser {
public:
    struct Settings {
        float targetFps = 60;
        /// Frames skipped after each change of preset.
        int settleFrames = 20;
        /// Frames measured for each preset.
        int sampleFrames = 60;
        float headroom = 0.7f;
    };

    /// Starts at `startPreset` of `presetCount` (0 the cheapest).
    QualityChooser(int startPreset, int presetCount, Settings settings);
    QualityChooser(int startPreset, int presetCount);

    /// One frame of play took `seconds`. True when the choice has just moved on: a new preset
    /// to try, or the final choice made (which the caller then keeps).
    bool addFrame(float seconds);

    /// The preset to draw with now.
    int preset() const { return preset_; }
    /// Whether the choice is final.
    bool decided() const { return decided_; }
    /// Frames fed in so far (settling ones included).
    int framesSeen() const { return framesSeen_; }

private:
    void moveTo(int preset);

    Settings settings_;
    int presetCount_;
    int preset_;
    int highestHeld_ = -1;
    int settle_;
    int framesSeen_ = 0;
    unsigned tried_ = 0;
    bool decided_ = false;
    std::vector<float> samples_;
};

}  // namespace platform
