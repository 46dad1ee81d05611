/*
 * Names AnimationPlayer as the component's base and describes no fields of its own.
 */
#include "platform/anim/ClipAnimation.h"

namespace platform {

void ClipAnimation::describe(TypeInfo<ClipAnimation>& t) {
    t.base<AnimationPlayer>();
}

}  // namespace platform
