#pragma once

#include "platform/anim/AnimationPlayer.h"

namespace platform {

/// Plays named clips on an object and its child nodes: play() switches at once, crossFade()
/// blends over a time, each clip loops or plays once at its own speed (see AnimationPlayer for
/// what every call promises). Game code:
///
///     anim->play("shoot");
///     float shot = anim->clipLength("shoot");
///     anim->crossFade("idle", 0.2f);
///
/// Scene file (clips from the model's animations; options only where they differ):
///
///     {"type": "ClipAnimation", "source": "model:gunman.glb",
///      "clips": {"shoot": {"loop": false}, "walk": {"from": "Armature|Walk", "speed": 1.2}},
///      "playAutomatically": "idle"}
///
/// With a skinned MeshRenderer of the same model on the object, the model is drawn in the pose.
/// Clips can also come from keyframe files ("source": "keyframes:door.json", see KeyframeFile).
class ClipAnimation : public AnimationPlayer {
public:
    static void describe(TypeInfo<ClipAnimation>& t);
};

}  // namespace platform
