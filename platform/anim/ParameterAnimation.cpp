/*
 * Keeps named float parameters in a map and builds blend states that point straight at their
 * values, so a later setFloat() is seen through states already handed out. Building those states
 * is also what creates the parameters. A setFloat() with an unknown name therefore builds them
 * once before reporting the name.
 */
#include "platform/anim/ParameterAnimation.h"

#include <cmath>

namespace platform {

void ParameterAnimation::describe(TypeInfo<ParameterAnimation>& t) {
    t.base<AnimationPlayer>().field("blends", &ParameterAnimation::blends);
}

ParameterAnimation::Parameter& ParameterAnimation::parameter(const std::string& name,
                                                             bool fromGameCode) {
    auto it = parameters_.find(name);
    if (it != parameters_.end()) {
        return it->second;
    }
    // blendStates() calls back with false, which skips this branch; true would recurse without end
    // on a new name.
    if (fromGameCode) {
        // Parameters are made by the blends that use them; a new name is most likely a typo.
        blendStates();
        it = parameters_.find(name);
        if (it != parameters_.end()) {
            return it->second;
        }
        reportOnce("parameter:" + name, "no blend uses parameter \"" + name + "\"");
    }
    // The entry is made even after a report, so the value is kept and later calls find it above.
    return parameters_[name];
}

void ParameterAnimation::setFloat(const std::string& name, float value) {
    setFloat(name, value, 0, 0);
}

void ParameterAnimation::setFloat(const std::string& name, float value, float dampTime,
                                  float deltaTime) {
    if (!std::isfinite(value)) {
        reportOnce("nan:" + name,
                   "parameter \"" + name + "\" was given a value that is not a number");
        return;
    }
    Parameter& p = parameter(name, true);
    // The negated test also catches NaN. Clearing the velocity makes a later damped call start
    // from rest.
    if (!(dampTime > 0)) {
        p.value = value;
        p.velocity = 0;
        return;
    }
    if (!(deltaTime > 0)) {
        return;
    }
    // The exact step of x'' = -w^2 (x - target) - 2 w x' over deltaTime: no overshoot, and the
    // same path whatever the frame rate. w = 4 / dampTime brings it about 90% of the way there.
    const float w = 4.0f / dampTime;
    // From rest at 0 towards 1 with both times 0.1: w = 40, offset = -1, k = -40, e = 0.018,
    // giving a value of about 0.91.
    const float offset = p.value - value;
    const float k = p.velocity + w * offset;
    const float e = std::exp(-w * deltaTime);
    p.value = value + (offset + k * deltaTime) * e;
    p.velocity = (p.velocity - w * k * deltaTime) * e;
}

float ParameterAnimation::getFloat(const std::string& name) const {
    auto it = parameters_.find(name);
    return it == parameters_.end() ? 0.0f : it->second.value;
}

std::vector<AnimationPlayer::BlendState> ParameterAnimation::blendStates() {
    BlendSettings all;
    for (const auto& s : sources()) {
        for (const AnimationBlend& b : s->blends.blends) {
            all.set(b);
        }
    }
    for (const AnimationBlend& b : blends.blends) {
        all.set(b);
    }
    std::vector<BlendState> out;
    for (AnimationBlend& b : all.blends) {
        BlendState s;
        // Map entries stay put when others are inserted, so pointers taken in earlier rounds
        // remain valid.
        s.x = &parameter(b.parameters[0], false).value;
        s.y = b.twoD() ? &parameter(b.parameters[1], false).value : nullptr;
        // Moved last, because the lines above still read b.
        s.blend = std::move(b);
        out.push_back(std::move(s));
    }
    return out;
}

std::string ParameterAnimation::defaultMotion() const {
    if (!playAutomatically.empty()) {
        return playAutomatically;
    }
    std::string first = blends.blends.empty() ? std::string() : blends.blends.front().name;
    for (const auto& s : sources()) {
        // Only front names are compared, which relies on each list being sorted by name. Without
        // the empty test, no name would sort before an empty `first`.
        if (!s->blends.blends.empty() && (first.empty() || s->blends.blends.front().name < first)) {
            first = s->blends.blends.front().name;
        }
    }
    return first;
}

}  // namespace platform
