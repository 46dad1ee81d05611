#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"

namespace game {

/// The level selection (scene "LevelSelection", build index 4): the five levels of the chosen
/// mission, the opened ones choosable, and one more level for a rewarded video. Its choice is
/// process-wide: the level scenes, the cut-scene loader and the enemies read it long after the
/// screen is gone.
class LevelSelection : public platform::Component {
public:
    /// The loading overlay.
    platform::Ref<platform::SceneObject> loading;
    /// Played on the component's own audio player.
    platform::AudioClip buttonSound;
    /// Highest opened global level, copied from the store on start. A rewarded video raises
    /// the copy as well, so the next level opens at once.
    int levelOpen = 0;
    /// The controls of the mission's levels 1 to 5, each with a Button and, as its first child,
    /// its lock.
    std::vector<platform::Ref<platform::SceneObject>> levelsContent;
    /// The video offer; hidden after the reward.
    platform::Ref<platform::SceneObject> watchVideoPanel;

    /// The chosen level as a global number: mission m holds the levels 5(m - 1) + 1 to 5m.
    static int LevelSelect;

    static void describe(platform::TypeInfo<LevelSelection>& t);

    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

    /// `levelName` is the level control's own name: five letters and the level's number 1 to 5
    /// within the mission.
    void OnBtnLevel(const std::string& levelName);
    void OnBtnBack();
    void OnLoading();
    void SceneChange(int SceneNo);
    void ShowRewardedVideo();
    void RewardedVideoCompleted();

private:
    void click();

    platform::Signal<>::Token rewardedToken_ = 0;
};

}  // namespace game
