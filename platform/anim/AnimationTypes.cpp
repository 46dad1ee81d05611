/*
 * Adds the animation component types to the shared type registry. The once flag lets repeated or
 * concurrent calls add them a single time, and a concurrent caller waits until that is done.
 */
#include "platform/anim/AnimationTypes.h"

#include <mutex>

#include "platform/anim/AnimationPlayer.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/anim/ParameterAnimation.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

void registerAnimationTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        r.add<AnimationPlayer>("AnimationPlayer");
        r.add<ClipAnimation>("ClipAnimation");
        r.add<ParameterAnimation>("ParameterAnimation");
    });
}

}  // namespace platform
