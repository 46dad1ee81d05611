#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace platform {

/// Clips placed at points along one parameter (a 1D blend) or on the plane of two parameters
/// (a 2D blend); the parameters' values pick how much of each clip shows. Written in scene files
/// (ParameterAnimation.blends) and keyframe files as
///
///     "move":  {"parameters": ["horizontal", "vertical"],
///               "clips": [{"clip": "idle", "at": [0, 0]}, {"clip": "walk", "at": [0, 1]},
///                         {"clip": "back", "at": [0, -1]}, {"clip": "left", "at": [-1, 0]},
///                         {"clip": "right", "at": [1, 0]}]}
///     "speed": {"parameter": "speed",
///               "clips": [{"clip": "walk", "at": 0.5}, {"clip": "run", "at": 1}]}
///
/// A 1D blend mixes the two clips on either side of the value (the end clip alone beyond the
/// ends). A 2D blend weighs every clip by how close the point is to it against each other clip
/// (gradient bands), so any layout of points works, a clip shows alone at its own point, and the
/// weights change smoothly in between.
struct AnimationBlend {
    struct Entry {
        std::string clip;
        /// x alone for a 1D blend.
        glm::vec2 at{0};
    };

    std::string name;
    /// One name (1D) or two (2D, x then y).
    std::vector<std::string> parameters;
    /// Sorted by position for a 1D blend.
    std::vector<Entry> entries;

    bool twoD() const { return parameters.size() == 2; }
    /// Each entry's weight at the parameter values `p` (y unused in 1D), adding up to 1.
    void weights(glm::vec2 p, std::vector<float>& out) const;

    /// Reads the blend `name` from its JSON form. On a fault, returns false with `error` saying
    /// what is wrong and `pointer` naming where, below `j`, as a JSON pointer ("/clips/2/at").
    static bool fromJson(const std::string& name, const nlohmann::json& j, AnimationBlend& out,
                         std::string& error, std::string& pointer);
    nlohmann::json toJson() const;
};

}  // namespace platform
