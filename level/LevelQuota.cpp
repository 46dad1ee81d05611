#include "level/LevelQuota.h"

#include <algorithm>
#include <string>

#include "level/GamePlay.h"
#include "menus/MissionSelection.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace game {

void LevelQuota::describe(platform::TypeInfo<LevelQuota>& t) {
    t.field("perMission", &LevelQuota::perMission).field("most", &LevelQuota::most);
}

void LevelQuota::awake() {
    auto* play = getComponent<GamePlay>();
    if (play == nullptr) {
        platform::Log::error("LEVEL: LevelQuota on \"" + object().path() +
                             "\" has no GamePlay beside it; the quota stays as it is");
        return;
    }
    // Bonus levels and levels opened outside the selection count as mission 1; a mission
    // number past the last one does not raise the quota further than `most`.
    const long long missions = std::max(MissionSelection::MissionSelect, 1) - 1;
    long long quota = static_cast<long long>(play->maxTarget) +
                      static_cast<long long>(std::max(perMission, 0)) * missions;
    if (most > 0) {
        quota = std::min<long long>(quota, std::max(most, play->maxTarget));
    }
    play->maxTarget = static_cast<int>(std::min<long long>(quota, 1 << 20));
}

}  // namespace game
