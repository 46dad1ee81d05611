#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/BlendSettings.h"
#include "platform/render/ModelRig.h"

namespace platform {

/// What one source name of a player stands for: the clips of a glTF model (with its node tree
/// and skins) or of a keyframe file (with its blends). Read once by AnimationLibrary and shared,
/// read-only, by every player that names it.
class AnimationSource {
public:
    /// As players write it: "model:arm.glb", "keyframes:door.json".
    std::string name;
    /// In the file's order (glTF) or by name (keyframe files).
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    /// Models only.
    std::shared_ptr<const ModelRig> rig;
    /// Keyframe files only.
    BlendSettings blends;

    /// The clip `name`; failing an exact match, the only clip whose name matches ignoring case,
    /// or whose part after the last '|' does (exporters write "Armature|Walk"). nullptr when there
    /// is none, or more than one such match.
    std::shared_ptr<const AnimationClip> find(std::string_view name) const;
    /// "idle, shoot, walk" for messages; "none" when empty.
    std::string clipList() const;
};

}  // namespace platform
