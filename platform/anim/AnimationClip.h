#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

/// One animation: keyframe tracks that move named nodes over `length` seconds. Read from a glTF
/// model's animations or from a keyframe file (KeyframeFile); immutable once made and shared by
/// every player that uses it.
class AnimationClip {
public:
    enum class Property { Position, Rotation, Scale };
    enum class Interpolation { Step, Linear, CubicSpline };

    struct Track {
        /// The node it moves: a name looked for among the animated object's descendants, a path
        /// of names ("Arm/Hand"), or "." for the animated object itself.
        std::string node;
        Property property = Property::Position;
        Interpolation interpolation = Interpolation::Linear;
        /// Key times in seconds, never going back.
        std::vector<float> times;
        /// 3 numbers a key (position, scale) or 4 (rotation x, y, z, w); a cubic spline holds
        /// in-tangent, value and out-tangent for every key.
        std::vector<float> values;
    };

    std::string name;
    float length = 0;
    /// Wraps around at the end; otherwise it plays once and holds its last pose.
    bool loop = true;
    std::vector<Track> tracks;

    /// A position or scale track's value at `time`; before the first key and after the last the
    /// end keys hold.
    static glm::vec3 sampleVector(const Track& track, float time);
    /// A rotation track's value at `time` (linear keys turn the shortest way).
    static glm::quat sampleRotation(const Track& track, float time);
};

}  // namespace platform
