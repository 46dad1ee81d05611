#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class ValueCodec;

/// How an animation player uses one clip of its sources.
struct ClipOptions {
    /// The source's animation this clip plays; empty: the one with the clip's own name.
    std::string from;
    /// A source of its own ("keyframes:wave.json"); empty: the player's source.
    std::string source;
    /// Wraps around at the end, or plays once and holds; unset: what the source says (glTF
    /// animations loop; a keyframe clip says so itself).
    std::optional<bool> loop;
    /// Multiplies the player's speed for this clip (not negative).
    float speed = 1;
};

/// The `clips` field of the animation players: options by clip name, written
///
///     "clips": {"idle": {}, "shoot": {"loop": false, "speed": 1.5},
///               "walk": {"from": "Armature|Walk"}, "wave": {"source": "keyframes:wave.json"}}
///
/// Every animation of the player's source is a clip under its own name anyway; an entry sets its
/// options, or makes a clip under a new name from another animation ("from") or another source.
class ClipSettings {
public:
    /// Sorted by name.
    std::vector<std::pair<std::string, ClipOptions>> entries;

    const ClipOptions* find(std::string_view name) const;
    void set(const std::string& name, ClipOptions options);

    static const ValueCodec& codec();
};

}  // namespace platform
