#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

namespace game {

/// Writes on the level selection's five controls the global numbers of the chosen mission's
/// levels (mission 2 shows 6 to 10), so the player sees which level of the game each one is.
class LevelNumbers : public platform::Component {
public:
    /// The number texts of the controls for the levels 1 to 5 of the mission.
    std::vector<platform::Ref<platform::Text>> numbers;
    /// Their shadows, in the same order (may stay empty).
    std::vector<platform::Ref<platform::Text>> shadows;

    static void describe(platform::TypeInfo<LevelNumbers>& t);

    void start() override;
};

}  // namespace game
