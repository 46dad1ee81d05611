#pragma once

#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/BlendSettings.h"

namespace platform {

/// Our own keyframe format, for clips made by hand (a door, a barrier, a bobbing pickup) or by a
/// tool: content/animations/NAME.json, named in a player's `source` as "keyframes:NAME.json".
///
///     {
///       "clips": {
///         "walk": {
///           "length": 1.0,
///           "loop": true,
///           "tracks": [
///             {"node": "LegL", "rotation": [[0, 0, 0, 0, 1], [0.5, 0.26, 0, 0, 0.97],
///                                           [1, 0, 0, 0, 1]]},
///             {"node": "LegR", "eulerAngles": [[0, 0, 0, 0], [0.5, -30, 0, 0], [1, 0, 0, 0]]},
///             {"node": ".", "position": [[0, 0, 0, 0], [0.5, 0, 0.05, 0], [1, 0, 0, 0]],
///              "interpolation": "step"},
///             {"node": "Body/Head", "scale": [[0, 1, 1, 1], [1, 1.1, 1.1, 1.1]]}
///           ]
///         }
///       },
///       "blends": {"move": {"parameter": "speed", "clips": [...]}}
///     }
///
/// - `clips` (required) maps clip names to clips. A clip has `tracks` (required, a list),
///   `length` in seconds (optional: the last key time; not negative), `loop` (optional, true)
///   and `interpolation` for all its tracks (optional: "linear", or "step" to jump from key to
///   key).
/// - A track names its `node` (a name found among the animated object's descendants, a path of
///   names with '/', or "." for the animated object itself) and holds one or more of: `position`
///   and `scale` keys [time, x, y, z]; `rotation` keys [time, x, y, z, w] (a quaternion, made
///   unit length); `eulerAngles` keys [time, x, y, z] in degrees, applied as the scene files do
///   (Z, then X, then Y). Rotations turn the shortest way from key to key. Key times never go
///   back. A track may set its own `interpolation`.
/// - `blends` (optional) holds blends for a ParameterAnimation, as in its `blends` field.
/// - "comment" keys are allowed anywhere.
///
/// Values are in the game's own frame (+Y up, +Z forward), local to the node's parent.
class KeyframeFile {
public:
    /// Parses a keyframe file's text. Returns false with `error` as
    /// "FILE:LINE:COL: what is wrong" where `shownFile` is the name used for FILE.
    static bool parse(const std::string& shownFile, const std::string& text,
                      std::vector<AnimationClip>& clips, BlendSettings& blends, std::string& error);
};

}  // namespace platform
