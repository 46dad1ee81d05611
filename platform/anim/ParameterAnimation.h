#pragma once

#include <map>
#include <string>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/BlendSettings.h"

namespace platform {

/// Clips blended by named float parameters that game code sets, damped or at once: a walker's
/// idle, walk, back-step and strafes placed on the plane of "horizontal" and "vertical", or a
/// walk-to-run line by "speed" (see AnimationBlend). Blends are states like clips: play() and
/// crossFade() switch between blends and plain clips by name (a blend's name wins over a clip's).
/// A blend plays its clips in step and always loops.
///
///     anim->setFloat("vertical", input.y, 0.1f, time.deltaTime());
///     anim->setFloat("horizontal", input.x, 0.1f, time.deltaTime());
///
/// Scene file (blends may also come from the source's keyframe file):
///
///     {"type": "ParameterAnimation", "source": "model:robot.glb",
///      "blends": {"move": {"parameters": ["horizontal", "vertical"],
///                          "clips": [{"clip": "idle", "at": [0, 0]},
///                                    {"clip": "walk", "at": [0, 1]},
///                                    {"clip": "back", "at": [0, -1]},
///                                    {"clip": "left", "at": [-1, 0]},
///                                    {"clip": "right", "at": [1, 0]}]}},
///      "playAutomatically": "move"}
///
/// Without `playAutomatically` the first blend by name plays from the start.
class ParameterAnimation : public AnimationPlayer {
public:
    /// Blends by name, with those of the source's keyframe file (these win on a name clash).
    BlendSettings blends;

    /// Sets a parameter at once.
    void setFloat(const std::string& name, float value);
    /// Moves a parameter toward `value` as a critically damped spring that gets most of the way
    /// (about 90%) in `dampTime` seconds, never overshooting; call it every frame with the
    /// frame's `deltaTime`. A dampTime of 0 sets the value at once; a deltaTime of 0 (a paused
    /// game) leaves it where it is.
    void setFloat(const std::string& name, float value, float dampTime, float deltaTime);
    /// The parameter's value; 0 for one never set nor used by a blend.
    float getFloat(const std::string& name) const;

    static void describe(TypeInfo<ParameterAnimation>& t);

protected:
    std::vector<BlendState> blendStates() override;
    std::string defaultMotion() const override;

private:
    struct Parameter {
        float value = 0;
        float velocity = 0;
    };
    Parameter& parameter(const std::string& name, bool fromGameCode);

    // Blends hold pointers to the values: entries are never erased.
    std::map<std::string, Parameter> parameters_;
};

}  // namespace platform
