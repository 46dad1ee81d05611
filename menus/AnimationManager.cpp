#include "menus/AnimationManager.h"

namespace game {

bool AnimationManager::isSkipped = false;

void AnimationManager::describe(platform::TypeInfo<AnimationManager>& t) {
    t.staticField("isSkipped", &AnimationManager::isSkipped);
}

}  // namespace game
