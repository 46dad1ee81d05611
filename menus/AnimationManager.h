#pragma once

#include "platform/core/Component.h"

namespace game {

/// The chase cut-scene that doubles as the level's loading screen.
class AnimationManager : public platform::Component {
public:
    /// The cut-scene has handed over to the level.
    static bool isSkipped;

    static void describe(platform::TypeInfo<AnimationManager>& t);
};

}  // namespace game
