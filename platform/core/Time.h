#pragma once

#include <cstdint>

namespace platform {

/// The game clock. Scaled time drives gameplay, waits and physics; unscaled time is for the
/// interface. A time scale set during a frame takes effect from the next frame on.
class Time {
public:
    static constexpr double kFixedDelta = 0.02;

    /// Scaled seconds since the engine started.
    float time() const { return static_cast<float>(time_); }
    double timeAsDouble() const { return time_; }
    /// Scaled length of this frame; the fixed step while fixedUpdate runs; 0 while the scale is 0.
    float deltaTime() const {
        return static_cast<float>(inFixedStep_ ? (timeScaleThisFrame_ > 0 ? kFixedDelta : 0)
                                               : deltaTime_);
    }
    float fixedDeltaTime() const { return static_cast<float>(kFixedDelta); }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double unscaledTimeAsDouble() const { return unscaledTime_; }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    /// The real length of this frame exactly as the engine was given it (recordings keep it).
    double unscaledDeltaAsDouble() const { return unscaledDelta_; }
    float timeScale() const { return timeScale_; }
    /// Negative scales are clamped to 0.
    void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
    /// While held (a full-screen ad covers the game) game time stands still whatever the time
    /// scale says; the scale the game sets meanwhile is kept and applies once the hold ends.
    /// Takes effect from the next frame on, like a new scale.
    void setHeld(bool held) { held_ = held; }
    bool held() const { return held_; }
    /// Frames begun since the engine started; the first frame is 1.
    std::uint64_t frameCount() const { return frameCount_; }
    /// Whether game time moves in this frame. Every wait of the scheduler stands still otherwise.
    bool running() const { return deltaTime_ > 0; }

    // Driven by the engine.
    void beginFrame(double realDelta) {
        ++frameCount_;
        timeScaleThisFrame_ = held_ ? 0 : timeScale_;
        unscaledDelta_ = realDelta;
        unscaledTime_ += realDelta;
        deltaTime_ = realDelta * timeScaleThisFrame_;
        time_ += deltaTime_;
        fixedAccumulator_ += deltaTime_;
    }
    /// Takes one fixed step out of the accumulator when it holds one.
    bool takeFixedStep() {
        // A small tolerance keeps a 1/60 s frame from losing a step to rounding.
        if (fixedAccumulator_ + 1e-9 >= kFixedDelta) {
            fixedAccumulator_ -= kFixedDelta;
            return true;
        }
        return false;
    }
    /// Drops steps the machine could not keep up with, so a long stall does not snowball.
    void capFixedBacklog(int maxSteps) {
        if (fixedAccumulator_ > maxSteps * kFixedDelta) {
            fixedAccumulator_ = maxSteps * kFixedDelta;
        }
    }
    void setInFixedStep(bool inside) { inFixedStep_ = inside; }
    /// How far scaled time has run past the last fixed step, in steps (0 up to 1): drawing
    /// blends physics poses by it.
    double fixedStepProgress() const { return fixedAccumulator_ / kFixedDelta; }

private:
    double time_ = 0;
    double deltaTime_ = 0;
    double unscaledTime_ = 0;
    double unscaledDelta_ = 0;
    double fixedAccumulator_ = 0;
    float timeScale_ = 1;
    float timeScaleThisFrame_ = 1;
    std::uint64_t frameCount_ = 0;
    bool inFixedStep_ = false;
    bool held_ = false;
};

}  // namespace platform
