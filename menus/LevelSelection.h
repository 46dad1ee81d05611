#pragma once

#include "platform/core/Component.h"

namespace game {

/// The level selection screen. Its choice is process-wide: the level scenes, the cut-scene loader
/// and the enemies read it long after the screen is gone.
class LevelSelection : public platform::Component {
public:
    /// The chosen level as a global number: mission m holds the levels 5(m - 1) + 1 to 5m.
    static int LevelSelect;

    static void describe(platform::TypeInfo<LevelSelection>& t);
};

}  // namespace game
