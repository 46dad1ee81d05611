/*
 * Collects frame times for the current preset and turns each full run into a step up, a step down
 * or a final choice. addFrame drives this, and moveTo restarts settling and sampling for the next
 * preset. Once decided_ is set, further frames change nothing.
 */
#include "platform/render/QualityChooser.h"

#include <algorithm>

namespace platform {

// The cap of 32 fits tried_, which keeps one bit per preset.
QualityChooser::QualityChooser(int startPreset, int presetCount, Settings settings)
    : settings_(settings),
      presetCount_(std::clamp(presetCount, 1, 32)),
      preset_(std::clamp(startPreset, 0, presetCount_ - 1)),
      settle_(std::max(settings.settleFrames, 0)) {
    // At least one sample, so the percentile below has an element to pick.
    settings_.sampleFrames = std::max(settings_.sampleFrames, 1);
    settings_.targetFps = settings_.targetFps > 0 ? settings_.targetFps : 60;
}

QualityChooser::QualityChooser(int startPreset, int presetCount)
    : QualityChooser(startPreset, presetCount, Settings{}) {}

void QualityChooser::moveTo(int preset) {
    preset_ = preset;
    settle_ = std::max(settings_.settleFrames, 0);
    samples_.clear();
}

bool QualityChooser::addFrame(float seconds) {
    if (decided_) {
        return false;
    }
    ++framesSeen_;
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    // Negated so that NaN is dropped along with zero and negative times.
    if (!(seconds > 0)) {
        return false;  // a frame without a time says nothing
    }
    samples_.push_back(seconds);
    if (static_cast<int>(samples_.size()) < settings_.sampleFrames) {
        return false;
    }
    // With 60 samples this is index 45: nth_element puts there the value that 45 others do not
    // exceed.
    auto at = samples_.begin() + static_cast<std::ptrdiff_t>(samples_.size() * 3 / 4);
    std::nth_element(samples_.begin(), at, samples_.end());
    const float typical = *at;
    const float budget = 1.0f / settings_.targetFps;
    tried_ |= 1u << preset_;
    const int before = preset_;
    if (typical <= budget * 1.05f) {
        highestHeld_ = std::max(highestHeld_, preset_);
        const int up = preset_ + 1;
        // At 60 fps and headroom 0.7 this needs about 11.7 ms; a preset that missed earlier has
        // its bit set and is not retried.
        if (up < presetCount_ && !(tried_ & (1u << up)) && typical <= budget * settings_.headroom) {
            moveTo(up);
        } else {
            decided_ = true;
        }
    } else if (highestHeld_ >= 0) {
        moveTo(highestHeld_);  // the try upwards missed: back to the one that held, for good
        decided_ = true;
    } else if (preset_ > 0) {
        moveTo(preset_ - 1);
    } else {
        decided_ = true;  // even the cheapest misses: it is still the best there is
    }
    return preset_ != before || decided_;
}

}  // namespace platform
