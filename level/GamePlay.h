#pragma once

#include "platform/core/Component.h"

namespace game {

/// The level's target quota and the count of destroyed targets. Hands the level to GameSetup
/// once, in the first frame the count equals the quota.
class GamePlay : public platform::Component {
public:
    int maxTarget = 0;
    /// Targets destroyed in this level; each enemy's health raises it at death.
    static int targetCount;

    static void describe(platform::TypeInfo<GamePlay>& t);

    void start() override;
    void update() override;

private:
    bool handedOver_ = false;
};

}  // namespace game
