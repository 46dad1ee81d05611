#pragma once

#include "platform/core/Component.h"

namespace game {

/// Makes the same level scene ask for more as the missions go on: when the level wakes, before
/// the level controller copies the quota, the GamePlay beside it asks for `perMission` targets
/// more for each mission after the first (`MissionSelection.MissionSelect`), never more than
/// `most` (the targets the scene has; 0: no limit).
///
///     {"type": "LevelQuota", "perMission": 1, "most": 7}
class LevelQuota : public platform::Component {
public:
    int perMission = 0;
    int most = 0;

    static void describe(platform::TypeInfo<LevelQuota>& t);

    void awake() override;
};

}  // namespace game
