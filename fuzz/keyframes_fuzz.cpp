// The keyframe file reader (content/animations/NAME.json): a refusal is one short line, and what
// it accepts can be played: key times that never go back, values in step with them, unit
// rotations, and finite poses wherever a player samples.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/anim/KeyframeFile.h"

namespace {

bool finite(float v) {
    return std::isfinite(v);
}

void checkClip(const platform::AnimationClip& clip) {
    if (!finite(clip.length) || clip.length < 0) {
        __builtin_trap();
    }
    for (const platform::AnimationClip::Track& t : clip.tracks) {
        const std::size_t n = t.property == platform::AnimationClip::Property::Rotation ? 4 : 3;
        if (t.times.empty() || t.values.size() != t.times.size() * n || t.node.empty()) {
            __builtin_trap();
        }
        for (std::size_t i = 0; i < t.times.size(); ++i) {
            if (!finite(t.times[i]) || t.times[i] < 0 || (i > 0 && t.times[i] < t.times[i - 1])) {
                __builtin_trap();
            }
        }
        for (float v : t.values) {
            if (!finite(v)) {
                __builtin_trap();
            }
        }
        for (float time : {-1.0f, 0.0f, clip.length * 0.37f, clip.length, clip.length + 1}) {
            if (t.property == platform::AnimationClip::Property::Rotation) {
                const glm::quat q = platform::AnimationClip::sampleRotation(t, time);
                if (!finite(q.x) || !finite(q.y) || !finite(q.z) || !finite(q.w) ||
                    std::fabs(glm::length(q) - 1) > 1e-3f) {
                    __builtin_trap();
                }
            } else {
                const glm::vec3 v = platform::AnimationClip::sampleVector(t, time);
                // Between two finite keys a linear blend may still overflow (keys at +-3e38);
                // a NaN would mean the blend itself is wrong.
                if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) {
                    __builtin_trap();
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::AnimationClip> clips;
    platform::BlendSettings blends;
    std::string error;
    if (!platform::KeyframeFile::parse("animations/fuzz.json", text, clips, blends, error)) {
        fuzz::expectOneLine(error);
        if (!clips.empty() || !blends.blends.empty()) {
            __builtin_trap();  // a refused file gives nothing
        }
        return 0;
    }
    for (const platform::AnimationClip& clip : clips) {
        checkClip(clip);
    }
    std::vector<float> weights;
    for (const platform::AnimationBlend& b : blends.blends) {
        b.weights({0.3f, -0.7f}, weights);
        float sum = 0;
        for (float w : weights) {
            if (!(w >= 0 && w <= 1.0001f)) {
                __builtin_trap();
            }
            sum += w;
        }
        if (std::fabs(sum - 1) > 1e-3f) {
            __builtin_trap();
        }
    }
    fuzz::forgetLog();
    return 0;
}
