/*
 * Samples one keyframe track at a time given in seconds. span finds the keys around the time, read
 * takes a key's numbers out of the flat value list, and sample combines them by the track's
 * interpolation. The two public functions supply the mix for linear keys and the starting value
 * that stands when a track has no keys.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

namespace platform {
namespace {

// The key at or before `time` and how far (0..1) it is to the next one.
struct Span {
    std::size_t key;
    std::size_t next;
    float s;
    float dt;
};

Span span(const std::vector<float>& times, float time) {
    const std::size_t n = times.size();
    if (n < 2 || !(time > times.front())) {
        return {0, 0, 0, 0};
    }
    if (time >= times.back()) {
        return {n - 1, n - 1, 0, 0};
    }
    auto it = std::upper_bound(times.begin(), times.end(), time);
    std::size_t next = static_cast<std::size_t>(it - times.begin());
    std::size_t key = next - 1;
    float dt = times[next] - times[key];
    return {key, next, dt > 0 ? (time - times[key]) / dt : 0, dt};
}

// `slot` picks in-tangent (0), value (1) or out-tangent (2) and matters for cubic tracks alone.
// Key 2 of a cubic vector track has its value at (2 * 3 + 1) * 3 = 21, a linear one at 6. `values`
// must hold a full set for every key.
template <int N>
void read(const AnimationClip::Track& t, std::size_t key, int slot, float* out) {
    const bool cubic = t.interpolation == AnimationClip::Interpolation::CubicSpline;
    const std::size_t at = (cubic ? key * 3 + static_cast<std::size_t>(slot) : key) * N;
    for (int i = 0; i < N; ++i) {
        out[i] = t.values[at + static_cast<std::size_t>(i)];
    }
}

// The value at `time` as N numbers, with glTF's rules for step, linear and cubic keys.
// `linearMix` blends two keys for the linear case.
template <int N, class Mix>
void sample(const AnimationClip::Track& t, float time, float* out, Mix linearMix) {
    if (t.times.empty()) {
        return;
    }
    Span sp = span(t.times, time);
    if (sp.key == sp.next || t.interpolation == AnimationClip::Interpolation::Step) {
        read<N>(t, sp.key, 1, out);
        return;
    }
    if (t.interpolation == AnimationClip::Interpolation::Linear) {
        float a[N], b[N];
        read<N>(t, sp.key, 1, a);
        read<N>(t, sp.next, 1, b);
        linearMix(a, b, sp.s, out);
        return;
    }
    // Cubic Hermite spline between the keys, tangents scaled by the key spacing.
    float p0[N], m0[N], p1[N], m1[N];
    read<N>(t, sp.key, 1, p0);
    read<N>(t, sp.key, 2, m0);
    read<N>(t, sp.next, 0, m1);
    read<N>(t, sp.next, 1, p1);
    const float s = sp.s, s2 = s * s, s3 = s2 * s;
    // At s = 0.5 the factors h00, h10, h01 and h11 are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    for (int i = 0; i < N; ++i) {
        out[i] = h00 * p0[i] + h10 * sp.dt * m0[i] + h01 * p1[i] + h11 * sp.dt * m1[i];
    }
}

}  // namespace

glm::vec3 AnimationClip::sampleVector(const Track& track, float time) {
    float v[3] = {0, 0, 0};
    sample<3>(track, time, v, [](const float* a, const float* b, float s, float* out) {
        for (int i = 0; i < 3; ++i) {
            out[i] = a[i] + (b[i] - a[i]) * s;
        }
    });
    return {v[0], v[1], v[2]};
}

glm::quat AnimationClip::sampleRotation(const Track& track, float time) {
    float v[4] = {0, 0, 0, 1};
    sample<4>(track, time, v, [](const float* a, const float* b, float s, float* out) {
        // The quaternion constructor takes w first, while tracks store it last.
        glm::quat q =
            glm::slerp(glm::quat(a[3], a[0], a[1], a[2]), glm::quat(b[3], b[0], b[1], b[2]), s);
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
    });
    glm::quat q(v[3], v[0], v[1], v[2]);
    // Cubic mixing does not keep unit length, so the result is normalized; one of almost no length
    // becomes the identity.
    float len = glm::length(q);
    return len > 1e-8f ? q / len : glm::quat(1, 0, 0, 0);
}

}  // namespace platform
